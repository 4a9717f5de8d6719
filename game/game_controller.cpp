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
#include "kick/goal.h"
#include "kick/parabola_controller.h"
#include "kick/player_input_controller.h"
#include "kick/timed_tap_controller.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/haptics.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/physics.h"
#include "platform/settings.h"
#include "platform/ui/canvas_scaler.h"
#include "screens/coach_ui_controller.h"
#include "screens/currency_container.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/popup_ui_controller.h"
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
  ListenToModel();
  Model->LoadProfile();  // 2
  Code::Game::PlayerData& profile = *Model->PlayerData;
  profile.SetCorrectClothing();  // 3
  profile.SetCorrectBall();
  for (UI::CurrencyContainer* container : scene().FindObjectsOfType<UI::CurrencyContainer>())  // 4
    CurrencyContainers.push_back(container);
  InitializeUI();                                                                 // 5
  if (parabolaEndPoint) parabolaStartEndPointZ = parabolaEndPoint->Position().z;  // 6
  if (BallParabolaController) startBallSpeed = BallParabolaController->Speed;
  StartRoutine(ConnectToBackend());  // 7: its first stretch sends the login now
  if (Haptics* haptics = scene().TryService<Haptics>())
    haptics->SetEnabled(profile.Settings.HapticsOn);  // 8
  AudioController::Instance().Initialize();           // 9
  UpdatePlayerCards();                                // 10
  UpdateCurrencyContainers();
  FitInterfaceToScreen();        // 11, 12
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

void GameController::HideCharacterMenuDuringCameraMove(float topBottomWait, float carouselWait,
                                                       bool keepHiding) {
  if (characterMenuUIController)
    characterMenuUIController->StartHideRoutines(topBottomWait, carouselWait, keepHiding);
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

void GameController::OnTapTaken() { MainMenuUIController->Close(0); }

void GameController::OnKickStarted(const std::string& line) {
  UI::UIController::Instance().ShowPopup(line);
}

void GameController::OnKickRunUp() { CoachUIController->MakeSmall(); }

void GameController::OnBallLaunched() { InGameUIController->Open(0); }

void GameController::OnGoalScored() { UI::UIController::Instance().ShowPopup("GOAL!!!"); }

void GameController::OnShotEnded(bool hitGoal) {
  const float delay = hitGoal ? 3.0f : 0.0f;
  InGameUIController->Close(delay);
  GameOverUIController->Open(delay);
  CoachUIController->MakeBig();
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

// --- road, end point and special coins -----------------------------------------------------------

std::optional<float> GameController::EndPointFactor(TimedTap::ETapTiming timing) {
  switch (timing) {
    case TimedTap::ETapTiming::PERFECT:
      return 1.8f;
    case TimedTap::ETapTiming::WELLDONE:
      return 1.5f;
    case TimedTap::ETapTiming::OKAY:
      return 1.25f;
    case TimedTap::ETapTiming::BAD:
      return 1.1f;
  }
  return std::nullopt;
}

void GameController::SetParabolaEndPoint(TimedTap::ETapTiming timing) {
  BallParabolaController->Speed = startBallSpeed;
  const std::optional<float> k = EndPointFactor(timing);
  if (!k) {
    Debug::LogError("SetParabolaEndPoint: argument out of range: timing = " +
                    std::to_string(static_cast<int>(timing)));
    return;
  }
  const std::int64_t powerTimesTen = std::int64_t{Model->PlayerData->Statistics.PowerLevel} * 10;
  Vector3 position = parabolaEndPoint->Position();
  position.z = parabolaStartEndPointZ + *k * static_cast<float>(powerTimesTen);
  parabolaEndPoint->SetPosition(position);
  SetGoalsNearEndPoint(parabolaEndPoint->Position());
}

void GameController::SetGoalsNearEndPoint(Vector3 center) {
  PhysicsWorld* physics = scene().TryService<PhysicsWorld>();
  if (!physics) return;
  const float ahead = 100 + 1.5f * static_cast<float>(Model->PlayerData->Statistics.BounceLevel);
  const std::vector<Collider*> found =
      physics->OverlapSphere({center.x, center.y, center.z + ahead}, 80);
  for (Collider* collider : found)
    if (Goal* goal = collider->GetComponent<Goal>()) goals.push_back(goal);
  if (found.size() <= 3) return;  // too few: the goals found wait for the next call
  // Three distinct pending goals get the coin; with fewer pending, as many as there are.
  for (int marked = 0; marked < 3 && !goals.empty(); ++marked) {
    Goal* goal = goals[Random::Range(0, static_cast<int>(goals.size()))];
    goal->SetHasSpecialCurrency(true);
    std::erase(goals, goal);
  }
  goals.clear();
}

void GameController::Update() {
  GameObject* spawnPoint = WorldSegmentSpawnPoint.Get();
  const Parabola::Ball* ball = Parabola::Ball::Registered();
  if (!spawnPoint || spawnPoint->IsDestroyQueued() || !ball || !World) return;
  if (spawnPoint->transform().Position().z - ball->transform().Position().z > 750) return;

  GameObject& segment = scene().Instantiate(World, spawnPoint->transform().Position(),
                                            Quaternion::Identity(), WorldHolder);
  ++segmentsSpawned;
  scene().Destroy(*spawnPoint);
  WorldSegmentSpawnPoint.Reset();
  for (Transform* child : segment.transform().Children()) {
    if (!child->gameObject().CompareTag("SpawnPoint")) continue;
    WorldSegmentSpawnPoint = &child->gameObject();
    Debug::Log("Setting new endpoint!");
    SetGoalsNearEndPoint(parabolaEndPoint->Position());
    break;
  }
}

}  // namespace Code::Game
