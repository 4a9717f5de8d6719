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
  PlayerData = LoadLocalPlayerData();  // 2
  LoadOwnedCardBackgrounds();
  PlayerData->SetCorrectClothing();  // 3
  PlayerData->SetCorrectBall();
  for (UI::CurrencyContainer* container : scene().FindObjectsOfType<UI::CurrencyContainer>())  // 4
    CurrencyContainers.push_back(container);
  InitializeUI();                                                                 // 5
  if (parabolaEndPoint) parabolaStartEndPointZ = parabolaEndPoint->Position().z;  // 6
  if (BallParabolaController) startBallSpeed = BallParabolaController->Speed;
  StartRoutine(ConnectToBackend());  // 7: its first stretch sends the login now
  if (Haptics* haptics = scene().TryService<Haptics>())
    haptics->SetEnabled(PlayerData->Settings.HapticsOn);  // 8
  AudioController::Instance().Initialize();               // 9
  UpdatePlayerCards();                                    // 10
  UpdateCurrencyContainers();
  FitInterfaceToScreen();            // 11, 12
  if (PlayerData->IsNewlyCreated) {  // 13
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
  PopupUIController->Initialize(this);
  CoachUIController->Initialize(this);
  PlayercardMenuUIController->Initialize(this);
  MainMenuUIController->Initialize(this);
  InGameUIController->Initialize(this);
  FootballMenuUIController->Initialize(this);
  characterMenuUIController->Initialize(this);
  GameOverUIController->Initialize(this);
  SettingsMenuUIController->Initialize(this);
  BuyItemPopupUICOntroller->Initialize(this);
}

Routine GameController::ConnectToBackend() {
  BackendService& backend = BackendService::Instance();
  backend.Initialize();
  co_await WaitForDone(5, [] { return BackendService::Instance().IsAuthenticated(); });
  const bool authenticated = BackendService::Instance().IsAuthenticated();
  Debug::Log(std::string("BackendService: user authenticated: ") +
             (authenticated ? "True" : "False"));
  if (authenticated && !PlayerData->IsTemporary())
    BackendService::Instance().ConfigurePlayerData(*PlayerData);
}

// --- profile -------------------------------------------------------------------------------------

std::unique_ptr<Code::Game::PlayerData> GameController::LoadLocalPlayerData() {
  using Code::Game::PlayerData;
  StoredSettings* store = scene().TryService<StoredSettings>();
  assert(store &&
         "Register the StoredSettings service on the scene before the GameController starts");

  if (store->Status(PlayerData::StoreKey) == StoredSettings::EStatus::UNREADABLE) {
    // The stored profile may be intact behind a read error: play on a stand-in that is never saved
    // over it, and say so.
    Debug::LogError(std::string(ProfileNotLoadedLog));
    auto data = std::make_unique<PlayerData>();
    data->Attach(*store, this, /*temporary=*/true);
    ShowNoticeOnce(profileNotLoadedShown, ProfileNotLoadedNotice);
    return data;
  }

  const std::string text = store->GetString(PlayerData::StoreKey);
  std::string error;
  std::vector<std::string> changed;
  std::unique_ptr<PlayerData> data = PlayerData::CreateFromJSON(
      text, AssetRefs{&Coaches, &PlayercardBackgrounds}, &error, &changed);

  if (!data) {
    if (!error.empty()) {
      // Keep what could not be read, so that nothing is lost for good; start as on a first run.
      const std::optional<std::string> kept = store->KeepCopy(PlayerData::UnreadableKey, text);
      if (!kept) return TemporaryProfileAfterFailedCopy(*store);
      Debug::LogWarning("Player data is unreadable (" + error + "); kept it under \"" + *kept +
                        "\" and started a new profile");
    }
    data = std::make_unique<PlayerData>();
    data->IsNewlyCreated = true;
    data->Attach(*store, this);
    SaveLocally(*data);
    return data;
  }

  if (!changed.empty()) {
    // Some members could not be taken as stored: keep the document as it was before the first save
    // writes the corrected one over it.
    const std::optional<std::string> kept = store->KeepCopy(PlayerData::BackupKey, text);
    if (!kept) return TemporaryProfileAfterFailedCopy(*store);
    Debug::LogWarning("Player data: " + std::to_string(changed.size()) +
                      " member(s) could not be read as stored; the document is kept under \"" +
                      *kept + "\"");
  }
  data->IsNewlyCreated = false;
  while (data->Inventory.ClothingUnlockedData.size() < 16)
    data->Inventory.ClothingUnlockedData += "0";
  while (data->Inventory.FootballUnlockedData.size() < 16)
    data->Inventory.FootballUnlockedData += "0";
  data->Attach(*store, this);
  return data;
}

std::unique_ptr<Code::Game::PlayerData> GameController::TemporaryProfileAfterFailedCopy(
    StoredSettings& store) {
  Debug::LogError(
      "Player data: the stored document could not be copied aside, so nothing is saved over it; "
      "playing on a temporary profile");
  auto data = std::make_unique<Code::Game::PlayerData>();
  data->Attach(store, this, /*temporary=*/true);
  ShowNoticeOnce(profileNotLoadedShown, ProfileNotLoadedNotice);
  return data;
}

bool GameController::SaveLocally(Code::Game::PlayerData& data) {
  if (data.IsTemporary()) return false;
  if (data.Save()) return true;
  ++failedSaves;
  Debug::LogError(
      "Player data: the save failed; progress lives in memory only until a save "
      "succeeds (it is tried again at the next save)");
  ShowNoticeOnce(notSavedShown, ProgressNotSavedNotice);
  return false;
}

void GameController::ShowNoticeOnce(bool& shown, std::string_view text) {
  if (shown) return;
  shown = true;
  notices.emplace_back(text);
  // The popups exist from the scene's start; the first frame shows what start-up has to say.
  StartRoutine(ShowNotice(std::string(text)));
}

Routine GameController::ShowNotice(std::string text) {
  co_await NextFrame{};
  UI::UIController::Instance().ShowPopup(text);
}

void GameController::SavePlayerData() {
  if (saveBatchDepth > 0) {
    savePending = true;
    return;
  }
  // A temporary profile stands in for one that could not be read: it is neither saved nor
  // uploaded, so it can replace nothing, here or on the backend.
  if (PlayerData->IsTemporary()) {
    UpdatePlayerCards();
    return;
  }
  ++saves;
  SaveLocally(*PlayerData);
  BackendService& backend = BackendService::Instance();
  if (backend.IsAuthenticated()) {
    backend.SetPlayerStatistics(*PlayerData);
    backend.SetPlayerInventory(*PlayerData);
  }
  UpdatePlayerCards();
}

GameController::SaveBatch::SaveBatch(GameController& owner) : controller(owner) {
  ++controller.saveBatchDepth;
}

GameController::SaveBatch::~SaveBatch() {
  if (--controller.saveBatchDepth > 0 || !controller.savePending) return;
  controller.savePending = false;
  controller.SavePlayerData();
}

void GameController::LoadOwnedCardBackgrounds() {
  StoredSettings* store = scene().TryService<StoredSettings>();
  if (!store || !store->HasKey(OwnedCardBackgroundsKey)) return;
  const std::string text = store->GetString(OwnedCardBackgroundsKey);
  const Json owned = Json::parse(text, nullptr, false);
  if (!owned.is_array()) {
    // Kept aside, so the next purchase, which rewrites the key, loses nothing for good.
    store->KeepCopy(std::string(OwnedCardBackgroundsKey) + ".unreadable", text);
    Debug::LogWarning("Owned card backgrounds: \"" + std::string(OwnedCardBackgroundsKey) +
                      "\" is not a list of names; kept it aside and used the authored ownership");
    return;
  }
  for (const Json& name : owned) {
    if (!name.is_string()) continue;
    for (const auto& background : PlayercardBackgrounds)
      if (background->Name == name.get<std::string>()) background->Unlocked = true;
  }
}

void GameController::OwnCardBackground(PlayercardBackground& background) {
  background.Unlocked = true;
  StoredSettings* store = scene().TryService<StoredSettings>();
  if (!store) return;
  Json owned = Json::array();
  for (const auto& each : PlayercardBackgrounds)
    if (each->Unlocked) owned.push_back(each->Name);
  store->SetString(OwnedCardBackgroundsKey, owned.dump());
}

void GameController::HideCharacterMenuDuringCameraMove(float topBottomWait, float carouselWait,
                                                       bool keepHiding) {
  if (characterMenuUIController)
    characterMenuUIController->StartHideRoutines(topBottomWait, carouselWait, keepHiding);
}

void GameController::UpdatePlayerCards() {
  if (!PlayerData) return;
  if (mainMenuCard) mainMenuCard->UpdatePlayerCard(*PlayerData);
  if (bigPlayerCard) bigPlayerCard->UpdatePlayerCard(*PlayerData);
}

void GameController::OnBallSelected(const Football& football) {
  if (FootballMenuUIController) FootballMenuUIController->ShowBall(football);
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

// --- currency and levels -------------------------------------------------------------------------

void GameController::AddSoftCurrency(std::int32_t amount) {
  PlayerData->Inventory.SoftCurrency =
      Wrapping(std::int64_t{PlayerData->Inventory.SoftCurrency} + amount);
  SavePlayerData();
  UpdateCurrencyContainers();
}

void GameController::AddHardCurrency(std::int32_t amount) {
  PlayerData->Inventory.HardCurrency =
      Wrapping(std::int64_t{PlayerData->Inventory.HardCurrency} + amount);
  SavePlayerData();
  UpdateCurrencyContainers();
}

void GameController::SubtractSoftCurrency(std::int32_t amount) {
  PlayerData->Inventory.SoftCurrency =
      Wrapping(std::int64_t{PlayerData->Inventory.SoftCurrency} - amount);
  SavePlayerData();
  UpdateCurrencyContainers();
}

void GameController::SubtractHardCurrency(std::int32_t amount) {
  PlayerData->Inventory.HardCurrency =
      Wrapping(std::int64_t{PlayerData->Inventory.HardCurrency} - amount);
  SavePlayerData();
  UpdateCurrencyContainers();
}

namespace {
bool RaiseLevel(std::int32_t& level) {
  level = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{level} + 1, 1, 100));
  return level != 100;
}
}  // namespace

bool GameController::IncreasePowerLevel() { return RaiseLevel(PlayerData->Statistics.PowerLevel); }
bool GameController::IncreaseBounceLevel() {
  return RaiseLevel(PlayerData->Statistics.BounceLevel);
}

void GameController::Reset() {
  TimedTap::TimedTapController::Instance().Reset();
  PlayerInputController::Instance().Reset();
  Parabola::Ball::Instance().Reset();
  GameOverUIController->Close(0);
  MainMenuUIController->Open(0);
}

// --- catalogue -----------------------------------------------------------------------------------

namespace {
template <class Item>
void RefreshUnlocks(const std::vector<std::shared_ptr<Item>>& items,
                    const std::string& unlockString) {
  for (const auto& item : items)
    item->Unlocked = IsUnlockedAt(unlockString, item->UnlockedDataIndex);
}
}  // namespace

void GameController::UpdateClothing() {
  RefreshUnlocks(Clothes, PlayerData->Inventory.ClothingUnlockedData);
}
void GameController::UpdateFaces() {
  RefreshUnlocks(Bodies, PlayerData->Inventory.FaceUnlockedData);
}
void GameController::UpdateFootballs() {
  RefreshUnlocks(Footballs, PlayerData->Inventory.FootballUnlockedData);
}

std::shared_ptr<Coach> GameController::GetCoach(std::string_view n) const {
  for (const auto& coach : Coaches)
    if (coach->Name == n) return coach;
  return nullptr;
}

void GameController::UnlockClothing(int index) {
  UnlockAt(PlayerData->Inventory.ClothingUnlockedData, index);
  SavePlayerData();
}

void GameController::UnlockFace(int index) {
  UnlockAt(PlayerData->Inventory.FaceUnlockedData, index);
  SavePlayerData();
}

void GameController::UnlockFootball(int index) {
  UnlockAt(PlayerData->Inventory.FootballUnlockedData, index);
  SavePlayerData();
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
  const std::int64_t powerTimesTen = std::int64_t{PlayerData->Statistics.PowerLevel} * 10;
  Vector3 position = parabolaEndPoint->Position();
  position.z = parabolaStartEndPointZ + *k * static_cast<float>(powerTimesTen);
  parabolaEndPoint->SetPosition(position);
  SetGoalsNearEndPoint(parabolaEndPoint->Position());
}

void GameController::SetGoalsNearEndPoint(Vector3 center) {
  PhysicsWorld* physics = scene().TryService<PhysicsWorld>();
  if (!physics) return;
  const float ahead = 100 + 1.5f * static_cast<float>(PlayerData->Statistics.BounceLevel);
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
