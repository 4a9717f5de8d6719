#include "game/game_controller.h"

#include <cstdio>
#include <string>

#include "core/backend_service.h"
#include "core/wait_for_done.h"
#include "customisation/character_menu_ui_controller.h"
#include "customisation/football_menu_ui_controller.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "customisation/playercard.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "kick/audio_controller.h"
#include "kick/ball.h"
#include "kick/camera_controller.h"
#include "kick/player_input_controller.h"
#include "kick/timed_tap_controller.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/ui/canvas_scaler.h"
#include "screens/coach_ui_controller.h"
#include "screens/currency_container.h"
#include "screens/first_game_hints.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/popup_ui_controller.h"
#include "screens/rewarded_video_ad_button.h"
#include "screens/settings_menu_ui_controller.h"
#include "screens/shot_result_view.h"
#include "screens/ui_controller.h"

namespace Code::Game {

GameController::GameController() = default;

// --- start-up ------------------------------------------------------------------------------------

void GameController::OnCreate() {
  // Not registered here: the first Instance() finds the controller by searching the scene.
  if (Device* device = scene().TryService<Device>()) {  // 1. frame pacing
    device->VSyncCount = 0;
    device->TargetFrameRate = -1;
  }
  assert(Model && "The scene assembly gives the GameController its GameModel");
  ListenToModel();
  ListenToShot();
  Model->LoadProfile();  // 2
  Code::Game::PlayerData& profile = *Model->PlayerData;
  profile.SetCorrectClothing();  // 3
  profile.SetCorrectBall();
  for (UI::CurrencyContainer* container : scene().FindObjectsOfType<UI::CurrencyContainer>())  // 4
    CurrencyContainers.push_back(container);
  InitializeUI();                    // 5
  StartRoutine(ConnectToBackend());  // 7: its first stretch sends the login now
  if (Haptics* haptics = scene().TryService<Haptics>())
    haptics->SetEnabled(profile.Settings.HapticsOn);  // 8
  AudioController::Instance().Initialize();           // 9
  UpdatePlayerCards();                                // 10
  UpdateCurrencyContainers();
  FitInterfaceToScreen();  // 11, 12
  if (hints) {
    hints->ShowTapHint(!profile.Settings.TapHintDone);
    hints->ShowSteerHint(false);
  }
  if (profile.IsNewlyCreated) {  // 13
    Debug::Log("NewlyCreatedPlayer");
    PopupUIController->SetContext(UI::EPopupContext::CHOOSE1STCOACH);
    PopupUIController->Open(0);
  }
}

void GameController::FitInterfaceToScreen() {
  const ::Camera* camera = ::Camera::Main(scene());
  const double aspect = camera ? static_cast<double>(camera->Aspect) : 9.0 / 16.0;
  if (aspect >= 0.74) {
    Debug::Log("4:3");
    if (scaler) scaler->MatchWidthOrHeight = 0;

  } else if (aspect >= 0.56) {
    Debug::Log("9:16");
    if (scaler) scaler->MatchWidthOrHeight = 0.4f;

  } else if (aspect >= 0.46) {
    Debug::Log("13:6");
    if (scaler) scaler->MatchWidthOrHeight = 0.4f;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%g", aspect);
  Debug::Log(text);
}

void GameController::InitializeUI() {
  PopupUIController->Initialize(Model);
  CoachUIController->Initialize(Model);
  PlayercardMenuUIController->Initialize(Model);
  MainMenuUIController->Initialize(Model);
  InGameUIController->Initialize(Model);
  FootballMenuUIController->Initialize(Model);
  characterMenuUIController->Initialize(Model);
  GameOverUIController->Initialize(Model);
  SettingsMenuUIController->Initialize(Model);
  BuyItemPopupUICOntroller->Initialize(Model);
}

Routine GameController::ConnectToBackend() {
  BackendService& backend = BackendService::Instance();
  backend.Initialize();
  co_await WaitForDone(5, [] { return BackendService::Instance().IsAuthenticated(); });
  const bool authenticated = BackendService::Instance().IsAuthenticated();
  Debug::Log(std::string("BackendService: user authenticated: ") +
             (authenticated ? "True" : "False"));
  if (authenticated && !Model->PlayerData->IsTemporary()) {
    // A restore writes into the profile behind the screens' backs: they are all told.
    BackendService& service = BackendService::Instance();
    service.ProfileMerged.AddListener([this] { Model->OnProfileReplaced(); });
    service.ConfigurePlayerData(*Model->PlayerData);
  }
}

// --- the model's events ------------------------------------------------------------------------

void GameController::ListenToModel() {
  Model->ProfileChanged.AddListener([this] { UpdatePlayerCards(); });
  Model->CurrencyChanged.AddListener([this] { UpdateCurrencyContainers(); });
  Model->BallSelected.AddListener([this] { ShowSelectedBall(); });
  Model->NoticeRaised.AddListener([this] { ShowNotice(); });
}

void GameController::ShowNotice() {
  UI::UIController::Instance().ShowPopup(Model->NoticeBeingRaised());
}

void GameController::UpdatePlayerCards() {
  const Code::Game::PlayerData* profile = Model->PlayerData.get();
  if (!profile) return;
  if (mainMenuCard) mainMenuCard->UpdatePlayerCard(*profile);
  if (bigPlayerCard) bigPlayerCard->UpdatePlayerCard(*profile);
}

void GameController::ShowSelectedBall() {
  const std::shared_ptr<Football> football = Model->SelectedFootball();
  if (FootballMenuUIController && football) FootballMenuUIController->ShowBall(*football);
}

// --- the shot's screens --------------------------------------------------------------------------

void GameController::ListenToShot() {
  TimedTap::TimedTapController& tap = TimedTap::TimedTapController::Instance();
  tap.OnTapTaken.AddListener([this] { OnTapTaken(); });
  tap.OnKickStarted.AddListener([this] { OnKickStarted(); });
  tap.OnKickRunUp.AddListener([this] { OnKickRunUp(); });
  tap.OnBallLaunched.AddListener([this] { OnBallLaunched(); });
  Parabola::Ball& ball = Parabola::Ball::Instance();
  ball.OnGoalScored.AddListener([this] { OnGoalScored(); });
  ball.OnShotEnded.AddListener([this] { OnShotEnded(); });
  Camera::CameraController::Instance().OnMenuHidingAsked.AddListener(
      [this] { HideCharacterMenuDuringCameraMove(); });
  UI::UIController::Instance().OnPopupShown.AddListener([this] { CoachUIController->Open(0); });
  PlayerInputController::Instance().OnSteered.AddListener([this] { OnSteered(); });
  if (GameOverUIController) {
    GameOverUIController->OnStartOpeningScreen.AddListener([this] { ShowShotResult(); });
    if (GameOverUIController->Scorex2)
      GameOverUIController->Scorex2->OnRewardDoubled.AddListener([this] { ShowShotResult(); });
  }
}

namespace {
void SetTriggerOnAll(const std::vector<AnimationController*>& animators, const char* trigger) {
  for (AnimationController* animator : animators)
    if (animator) animator->SetTrigger(trigger);
}
}  // namespace

void GameController::OnTapTaken() {
  MainMenuUIController->Close(0);
  // The first game's tap hint has done its work once the player has tapped.
  Model->PlayerData->Settings.TapHintDone = true;
  if (hints) hints->ShowTapHint(false);
}

void GameController::OnKickStarted() {
  const TimedTap::TimedTapController& tap = TimedTap::TimedTapController::Instance();
  if (tap.CurrentModel()) tap.CurrentModel()->PlayCoachAnimation(CoachAnimators);
  UI::UIController::Instance().ShowPopup(tap.KickLine());
}

void GameController::OnKickRunUp() { CoachUIController->MakeSmall(); }

void GameController::OnBallLaunched() {
  InGameUIController->Open(0);
  if (hints) hints->ShowSteerHint(!Model->PlayerData->Settings.SteerHintDone);
}

void GameController::OnSteered() {
  Model->PlayerData->Settings.SteerHintDone = true;
  if (hints) hints->ShowSteerHint(false);
}

void GameController::OnGoalScored() {
  SetTriggerOnAll(CoachAnimators, "Victory");
  UI::UIController::Instance().ShowPopup("GOAL!!!");
}

void GameController::OnShotEnded() {
  const float delay = Parabola::Ball::Instance().HitGoal() ? 3.0f : 0.0f;
  InGameUIController->Close(delay);
  GameOverUIController->Open(delay);
  CoachUIController->MakeBig();
  SetTriggerOnAll(CoachAnimators, "Cheer");
  if (hints) hints->ShowSteerHint(false);
}

void GameController::ShowShotResult() {
  if (!shotResult) return;
  const Parabola::Ball& ball = Parabola::Ball::Instance();
  const TimedTap::TimedTapController& tap = TimedTap::TimedTapController::Instance();
  UI::ShotResult shot;
  shot.Goal = ball.HitGoal();
  shot.MissedTap = tap.CurrentModel() && tap.CurrentModel()->Timing == TimedTap::ETapTiming::BAD;
  shot.TapEarly = tap.TappedEarly();
  shot.NewBest = ball.SetNewBest();
  shot.Distance = ball.DistanceText();
  shot.Reward = ball.lastCurrencyReward;
  shot.DistanceCoins = ball.DistanceReward();
  shot.Gems = ball.ReceiveSpecialCurrency() ? Parabola::Ball::SpecialCurrencyReward : 0;
  shotResult->Show(shot);
}

void GameController::HideCharacterMenuDuringCameraMove() {
  const Camera::CameraController::MenuHiding& hiding =
      Camera::CameraController::Instance().LastMenuHiding();
  if (characterMenuUIController)
    characterMenuUIController->StartHideRoutines(hiding.TopBottomWait, hiding.CarouselWait,
                                                 hiding.KeepHiding);
}

void GameController::UpdateCurrencyContainers() {
  for (UI::CurrencyContainer* container : CurrencyContainers) container->SetText();
}

void GameController::Reset() {
  TimedTap::TimedTapController::Instance().Reset();
  PlayerInputController::Instance().Reset();
  Parabola::Ball::Instance().Reset();
  GameOverUIController->Close(0);
  MainMenuUIController->Open(0);
}

}  // namespace Code::Game
