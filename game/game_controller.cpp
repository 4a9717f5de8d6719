/*
 * Connects the model, the shot and the screens, which report through events and leave the
 * cross-screen moves to this code. Start-up subscribes first, then loads the profile, prepares the
 * screens and starts the backend login as a routine. After that, control arrives through
 * listeners: shot events move the in-game, coach and game-over screens, and screen requests go
 * through Navigate or a handler of their own. The events carry no arguments, so handlers read the
 * details back from the sender. Both ways out of a shot, collecting and abandoning, meet in Reset.
 */
#include "game/game_controller.h"

#include <cstdio>
#include <initializer_list>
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
#include "platform/leaderboard.h"
#include "platform/log.h"
#include "platform/ui/canvas_scaler.h"
#include "screens/board_ui_controller.h"
#include "screens/coach_ui_controller.h"
#include "screens/currency_container.h"
#include "screens/first_game_hints.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/popup_ui_controller.h"
#include "screens/rewarded_video_ad_button.h"
#include "screens/settings_menu_ui_controller.h"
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
  // Listening starts before LoadProfile, so whatever the model raises from then on reaches the
  // handlers, even before InitializeUI has run.
  ListenToModel();
  ListenToShot();
  ListenToScreens();
  Model->LoadProfile();  // 2
  // The profile can be dereferenced only once LoadProfile has run, and the steps below all rely on
  // it.
  Code::Game::PlayerData& profile = *Model->PlayerData;
  profile.SetCorrectClothing();  // 3
  profile.SetCorrectBall();
  // The scene is searched once; a container created later is not refreshed by
  // UpdateCurrencyContainers unless it is added to this list.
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
  // Comes last because the popup needs its Initialize call from InitializeUI, and the context has
  // to be set before it opens.
  if (profile.IsNewlyCreated) {  // 13
    Debug::Log("NewlyCreatedPlayer");
    PopupUIController->SetContext(UI::EPopupContext::CHOOSE1STCOACH);
    PopupUIController->Open(0);
  }
}

// Picks the scaler's match weight from width divided by height, testing the widest band first. A
// 768x1024 screen gives 0.75 and weight 0; 1080x1920 gives 0.5625 and weight 0.4; 1080x2340 gives
// about 0.4615 and also 0.4. Anything narrower, such as 1080x2400 at 0.45, matches no band and
// keeps the weight the scaler already has. Without a main camera, 9:16 is assumed.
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

// Hands the same model to each screen. Only the board screen is optional here; the others are
// dereferenced unchecked, so the scene assembly must set them.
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
  if (BoardUIController) BoardUIController->Initialize(Model);
}

Routine GameController::ConnectToBackend() {
  BackendService& backend = BackendService::Instance();
  backend.Initialize();
  co_await WaitForDone(5, [] { return BackendService::Instance().IsAuthenticated(); });
  // Asked again after the wait, because the wait can end without a login. In that case the profile
  // is not handed to the backend and no record is submitted during this run of the routine.
  const bool authenticated = BackendService::Instance().IsAuthenticated();
  Debug::Log(std::string("BackendService: user authenticated: ") +
             (authenticated ? "True" : "False"));
  if (authenticated && !Model->PlayerData->IsTemporary()) {
    // A restore writes into the profile behind the screens' backs: they are all told.
    BackendService& service = BackendService::Instance();
    // Subscribed before ConfigurePlayerData, so a merge that this call sets off cannot be missed.
    service.ProfileMerged.AddListener([this] { Model->OnProfileReplaced(); });
    service.ConfigurePlayerData(*Model->PlayerData);
    // The record goes to the board once a run: one set offline, or before the boards were kept,
    // gets its place (the server keeps the best; a restore's record goes at the next start).
    Leaderboard* board = scene().TryService<Leaderboard>();
    if (board && !service.IsRestorePending())
      board->SubmitRecordOnline(Leaderboard::DistanceBoard,
                                Model->PlayerData->Statistics.TopDistance);
  }
}

// --- the model's events ------------------------------------------------------------------------

void GameController::ListenToModel() {
  // The lambdas capture `this`, so the controller must live as long as the model can raise events.
  Model->ProfileChanged.AddListener([this] { UpdatePlayerCards(); });
  Model->CurrencyChanged.AddListener([this] { UpdateCurrencyContainers(); });
  Model->BallSelected.AddListener([this] { ShowSelectedBall(); });
  Model->NoticeRaised.AddListener([this] { ShowNotice(); });
  Model->CoachChosen.AddListener(
      [this] { CoachUIController->ShowCoach(Model->PlayerData->Coach); });
}

void GameController::ShowNotice() {
  UI::UIController::Instance().ShowPopup(Model->NoticeBeingRaised());
}

void GameController::UpdatePlayerCards() {
  const Code::Game::PlayerData* profile = Model->PlayerData.get();
  // An event may arrive before a profile exists; there is nothing to draw then.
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
  // Meant to run once per controller: a second call would add each listener again and, for
  // example, show the goal popup twice.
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
}

namespace {
void SetTriggerOnAll(const std::vector<AnimationController*>& animators, const char* trigger) {
  for (AnimationController* animator : animators)
    if (animator) animator->SetTrigger(trigger);
}
}  // namespace

void GameController::OnTapTaken() {
  // The menu closes on the tap itself, while the in-game bar waits for OnBallLaunched, so neither
  // is asked to be open during the run-up.
  MainMenuUIController->Close(0);
  // The first game's tap hint has done its work once the player has tapped.
  Model->PlayerData->Settings.TapHintDone = true;
  if (hints) hints->ShowTapHint(false);
}

void GameController::OnKickStarted() {
  const TimedTap::TimedTapController& tap = TimedTap::TimedTapController::Instance();
  // The tap may have matched no model; the coaches then stay as they are, but the kick's line is
  // still shown.
  if (tap.CurrentModel()) tap.CurrentModel()->PlayCoachAnimation(CoachAnimators);
  UI::UIController::Instance().ShowPopup(tap.KickLine());
}

void GameController::OnKickRunUp() { CoachUIController->MakeSmall(); }

void GameController::OnBallLaunched() {
  InGameUIController->Open(0);
  // Called with false as well, so a hint left visible is hidden once steering has been learnt.
  if (hints) hints->ShowSteerHint(!Model->PlayerData->Settings.SteerHintDone);
}

void GameController::OnSteered() {
  // Only the profile in memory changes here; no save is made in mid-flight.
  Model->PlayerData->Settings.SteerHintDone = true;
  if (hints) hints->ShowSteerHint(false);
}

void GameController::OnGoalScored() {
  SetTriggerOnAll(CoachAnimators, "Victory");
  UI::UIController::Instance().ShowPopup("GOAL!!!");
}

void GameController::OnShotEnded() {
  const Parabola::Ball& ball = Parabola::Ball::Instance();
  // One delay serves both the closing bar and the opening game-over screen, so they change over
  // together: 3 seconds after a goal, at once after a miss. The coach card and the cheer do not
  // wait for it.
  const float delay = ball.HitGoal() ? 3.0f : 0.0f;
  // A record goes to the board; the card shows its rank once the server has it.
  GameOverUIController->AwaitRankFor(ball.SetNewBest() ? Model->PlayerData->Statistics.TopDistance
                                                       : 0);
  InGameUIController->Close(delay);
  GameOverUIController->Open(delay);
  CoachUIController->MakeBig();
  SetTriggerOnAll(CoachAnimators, "Cheer");
  if (hints) hints->ShowSteerHint(false);
}

void GameController::HideCharacterMenuDuringCameraMove() {
  // The waits belong to the move that raised the event, so they are read from the rig at that
  // moment.
  const Camera::CameraController::MenuHiding& hiding =
      Camera::CameraController::Instance().LastMenuHiding();
  if (characterMenuUIController)
    characterMenuUIController->StartHideRoutines(hiding.TopBottomWait, hiding.CarouselWait,
                                                 hiding.KeepHiding);
}

// --- what the screens ask for -------------------------------------------------------------------

void GameController::ListenToScreens() {
  // `screen` is captured by value, so each listener keeps its own sender although the loop
  // variable changes. The requested screen is read only when the event fires.
  for (Base::BaseUIController* screen : std::initializer_list<Base::BaseUIController*>{
           MainMenuUIController, GameOverUIController, characterMenuUIController,
           FootballMenuUIController, PlayercardMenuUIController})
    screen->OnScreenAsked.AddListener([this, screen] { Navigate(*screen, screen->AskedScreen()); });
  MainMenuUIController->OnTapAsked.AddListener(
      [] { TimedTap::TimedTapController::Instance().PerformTap(); });
  GameOverUIController->OnRetryAsked.AddListener([this] { CollectAndPlayAgain(); });
  // The double-reward button is optional; without it the rest of the game-over screen is still
  // wired.
  if (UI::RewardedVideoAdButton* offer = GameOverUIController->Scorex2)
    offer->OnRewardEarned.AddListener([] { Parabola::Ball::Instance().DoubleReward(); });
  InGameUIController->OnPauseAsked.AddListener([this] { PauseShot(); });
  SettingsMenuUIController->OnMusicSwitched.AddListener([this] {
    AudioController& audio = AudioController::Instance();
    // The setting is read when the event arrives, so the settings screen has to write MusicOn
    // before raising it.
    if (Model->PlayerData->Settings.MusicOn)
      audio.PlayBGMusic();
    else
      audio.StopBGMusic();
  });
  SettingsMenuUIController->OnResumeAsked.AddListener([] { Parabola::Ball::Instance().Resume(); });
  SettingsMenuUIController->OnBackToMainAsked.AddListener([this] { AbandonShot(); });
  characterMenuUIController->OnTabChosen.AddListener([this] { MoveCameraToCharacterTab(); });
  // The pointers lead to members of the three menus, and the listeners keep them, so the menus
  // must outlive the listeners.
  for (UI::ItemButtonEvents* buttons :
       {&characterMenuUIController->ItemButtons, &FootballMenuUIController->ItemButtons,
        &PlayercardMenuUIController->ItemButtons})
    buttons->OnBuyAsked.AddListener([this, buttons] { OfferItem(*buttons); });
  BuyItemPopupUICOntroller->OnUnlocked.AddListener([] {
    AudioController& audio = AudioController::Instance();
    audio.PlayCheerEffect(audio.Cheer);
  });
}

// Settings and the board open on top of the asking screen, which stays open; the other targets
// close it first. A value outside the enum leaves the screens and the camera alone and is only
// logged.
void GameController::Navigate(Base::BaseUIController& from, Base::EScreen to) {
  using Base::EScreen;
  Camera::CameraController& camera = Camera::CameraController::Instance();
  const bool fromMainMenu = &from == MainMenuUIController;
  switch (to) {
    case EScreen::SETTINGS:  // over the asking screen
      SettingsMenuUIController->Open(0);
      return;
    case EScreen::MAIN_MENU: {
      // From the close-ups the camera flies back, and the menu waits for it; the player-card menu
      // keeps the main view.
      const bool fromCloseUp = &from != PlayercardMenuUIController;
      // Every asker except the player-card menu counts as a close-up, so a request from the
      // game-over screen would also move the camera and open the menu with a delay of 1.
      if (fromCloseUp) camera.SetMainCamera();
      from.Close(0);
      MainMenuUIController->Open(fromCloseUp ? 1 : 0);
      return;
    }
    case EScreen::CHARACTER_MENU:
      camera.SetClothingCamera();
      from.Close(0);
      // The main menu has its own delay for this move; coming from another screen, such as the
      // football menu, the delay is 1.
      characterMenuUIController->Open(
          fromMainMenu ? UI::MainMenuUIController::CustomisationMenuDelay : 1);
      return;
    case EScreen::FOOTBALL_MENU:
      camera.SetFootballCamera();
      from.Close(0);
      FootballMenuUIController->Open(UI::MainMenuUIController::CustomisationMenuDelay);
      return;
    case EScreen::PLAYERCARD_MENU:
      from.Close(0);
      PlayercardMenuUIController->Open(0);
      return;
    case EScreen::BOARD:  // over the asking screen, which it goes back to when it closes
      if (BoardUIController) BoardUIController->Open(0);
      return;
  }
  Debug::LogError("Navigate: argument out of range: screen = " +
                  std::to_string(static_cast<int>(to)));
}

void GameController::CollectAndPlayAgain() {
  // Paid before Reset, which also resets the ball that holds the shot's reward.
  Parabola::Ball::Instance().AddFinalCurrecny();
  AudioController::Instance().StopCheerEffect();
  CoachUIController->Close(0);
  Reset();
}

void GameController::PauseShot() {
  // When the ball refuses to pause, the settings screen must not open as a pause screen over a
  // running shot.
  if (!Parabola::Ball::Instance().Pause()) return;
  SettingsMenuUIController->Open(0);
  SettingsMenuUIController->ShowBackToMainMenuButton();
}

void GameController::AbandonShot() {
  // Unlike CollectAndPlayAgain, this path does not call AddFinalCurrecny, so it pays nothing out.
  Reset();
  // The abandoned shot's bar goes too, or its pause button would stay over the main menu.
  InGameUIController->Close(0);
  CoachUIController->Close(0);
}

void GameController::MoveCameraToCharacterTab() {
  Camera::CameraController& camera = Camera::CameraController::Instance();
  // There is no default case: a new tab needs its own view here, or the camera stays where it is.
  switch (characterMenuUIController->ShownTab()) {
    case UI::ECharacterTab::CLOTHING:
      return camera.SetClothingCamera();
    case UI::ECharacterTab::FACE:
      return camera.SetFaceCamera();
    case UI::ECharacterTab::BACK_NUMBER:
      return camera.SetBackNMBRCamera();
  }
}

void GameController::OfferItem(const UI::ItemButtonEvents& buttons) {
  const UI::ItemOffer& offer = buttons.Offer();
  // The asking button goes along with the offer, so the popup knows which item its confirmation is
  // for.
  BuyItemPopupUICOntroller->Initialize(offer.Name, offer.Picture, offer.UseSoftCurrency, offer.Cost,
                                       buttons.Asking());
}

// --- views ---------------------------------------------------------------------------------------

void GameController::UpdateCurrencyContainers() {
  for (UI::CurrencyContainer* container : CurrencyContainers) container->SetText();
}

// Shared by both ways out of a shot. It leaves the coach card and the in-game bar alone, so
// callers close those themselves, and it closes the game-over screen even when an abandoned shot
// never opened it.
void GameController::Reset() {
  TimedTap::TimedTapController::Instance().Reset();
  PlayerInputController::Instance().Reset();
  Parabola::Ball::Instance().Reset();
  GameOverUIController->Close(0);
  MainMenuUIController->Open(0);
}

}  // namespace Code::Game
