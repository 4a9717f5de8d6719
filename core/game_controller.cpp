/*
 * Brings the game up and applies changes to the player's profile. OnCreate loads the profile,
 * hands the controller to the screens, starts the login and then draws cards and balances. Later
 * changes to currency and unlocks edit PlayerData and go through SavePlayerData, which stores
 * locally, uploads when logged in and redraws the cards. The item flags in the catalogue are
 * copies of the profile's unlock strings, brought up to date by the Update methods.
 */
#include "core/game_controller.h"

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
#include "kick/parabola_controller.h"
#include "kick/player_input_controller.h"
#include "kick/timed_tap_controller.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "screens/coach_ui_controller.h"
#include "screens/currency_container.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/popup_ui_controller.h"
#include "screens/settings_menu_ui_controller.h"

namespace Code::Game {

GameController::GameController() = default;

// --- start-up ------------------------------------------------------------------------------------

void GameController::OnCreate() {
  // Not registered here: the first Instance() finds the controller by searching the scene.
  if (Device* device = scene().Service<Device>()) {  // 1. frame pacing
    device->VSyncCount = 0;
    device->TargetFrameRate = -1;
  }
  // Comes before the screens, haptics, cards and login, because the steps below read the loaded
  // profile.
  PlayerData = LoadLocalPlayerData();  // 2
  PlayerData->SetCorrectClothing();    // 3
  PlayerData->SetCorrectBall();
  // UpdateCurrencyContainers walks this list, so it has to be filled before the call near the end
  // of start-up.
  for (UI::CurrencyContainer* container : scene().FindObjectsOfType<UI::CurrencyContainer>())  // 4
    CurrencyContainers.push_back(container);
  InitializeUI();  // 5
  if (parabolaEndPoint) parabolaStartEndPointZ = parabolaEndPoint->Position().z;  // 6
  if (BallParabolaController) startBallSpeed = BallParabolaController->Speed;
  StartRoutine(ConnectToBackend());  // 7: its first stretch sends the login now
  if (Haptics* haptics = Haptics::Of(scene())) haptics->SetEnabled(PlayerData->Settings.HapticsOn);  // 8
  AudioController::Instance().Initialize();  // 9
  UpdatePlayerCards();                       // 10
  UpdateCurrencyContainers();
  FitInterfaceToScreen();  // 11, 12
  // True when LoadLocalPlayerData had to make a profile in this run, false for one read from the
  // store. The popup got its model in InitializeUI, and its context is set before it opens.
  if (PlayerData->IsNewlyCreated) {  // 13
    Debug::Log("NewlyCreatedPlayer");
    PopupUIController->SetContext(UI::EPopupContext::CHOOSE1STCOACH);
    PopupUIController->Open(0);
  }
}

void GameController::FitInterfaceToScreen() {
  const ::Camera* camera = ::Camera::Main(scene());
  // Without a main camera the ratio is 9/16 = 0.5625, which lands in the second branch. The limits
  // are tested from wide to narrow, so the first match counts: 3:4 gives 0.75 and takes the first
  // branch, 6:13 gives about 0.462 and takes the third. Below 0.46 just the number is logged.
  const double aspect = camera ? static_cast<double>(camera->Aspect) : 9.0 / 16.0;
  if (aspect >= 0.74) {
    Debug::Log("4:3");
    
  } else if (aspect >= 0.56) {
    Debug::Log("9:16");
    
  } else if (aspect >= 0.46) {
    Debug::Log("13:6");
    
  }
  char text[32];
  std::snprintf(text, sizeof text, "%g", aspect);
  Debug::Log(text);
}

// Initialize stores the model pointer and runs the screen's OnInitialize, so this must come before
// any screen is opened. The profile is already loaded by then, so a screen may read it while it
// initializes.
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

// Runs at once up to the co_await, then resumes once the wait is over. The login state is read
// again afterwards because the wait can also end without a login; the profile is then not handed
// to the backend here, though SavePlayerData checks the state anew at each save.
Routine GameController::ConnectToBackend() {
  BackendService& backend = BackendService::Instance();
  backend.Initialize();
  co_await WaitForDone(5, [] { return BackendService::Instance().IsAuthenticated(); });
  const bool authenticated = BackendService::Instance().IsAuthenticated();
  Debug::Log(std::string("BackendService: user authenticated: ") + (authenticated ? "True" : "False"));
  if (authenticated) BackendService::Instance().ConfigurePlayerData(*PlayerData);
}

// --- profile -------------------------------------------------------------------------------------

std::unique_ptr<Code::Game::PlayerData> GameController::LoadLocalPlayerData() {
  StoredSettings* store = scene().Service<StoredSettings>();
  assert(store && "Register the StoredSettings service on the scene before the GameController starts");
  const std::string text = store->GetString(Code::Game::PlayerData::StoreKey);
  std::string error;
  std::unique_ptr<Code::Game::PlayerData> data =
      Code::Game::PlayerData::CreateFromJSON(text, AssetRefs{&Coaches, &PlayercardBackgrounds}, &error);

  // No profile with an empty error means there was nothing to read; with an error text, the stored
  // document was there but could not be parsed. Both cases start a new profile, but the second
  // first keeps the old text under another key, since the Save below replaces the document.
  if (!data) {
    if (!error.empty()) {
      // Keep what could not be read, so that nothing is lost for good; start as on a first run.
      store->SetString(Code::Game::PlayerData::UnreadableKey, text);
      Debug::LogWarning("Player data is unreadable (" + error + "); kept it under \"" +
                        std::string(Code::Game::PlayerData::UnreadableKey) + "\" and started a new profile");
    }
    data = std::make_unique<Code::Game::PlayerData>();
    data->IsNewlyCreated = true;
    // Save takes no store of its own, so the profile has to be attached first.
    data->Attach(*store, this);
    data->Save();
    return data;
  }

  // The clothing and football strings are filled up to 16 positions with '0', meaning locked:
  // "101" keeps its three marks and gains thirteen zeros. Longer strings stay as they are. The
  // face string is not padded, which is harmless to reads because IsUnlockedAt counts a missing
  // position as locked.
  data->IsNewlyCreated = false;
  while (data->Inventory.ClothingUnlockedData.size() < 16) data->Inventory.ClothingUnlockedData += "0";
  while (data->Inventory.FootballUnlockedData.size() < 16) data->Inventory.FootballUnlockedData += "0";
  data->Attach(*store, this);
  return data;
}

// Stores locally first, so the local save does not wait for the backend. While a restore is
// unfinished, BackendService itself holds the uploads back. Currency displays are not refreshed
// here; the currency methods do that after this call.
void GameController::SavePlayerData() {
  PlayerData->Save();
  BackendService& backend = BackendService::Instance();
  if (backend.IsAuthenticated()) {
    backend.SetPlayerStatistics(*PlayerData);
    backend.SetPlayerInventory(*PlayerData);
  }
  UpdatePlayerCards();
}

void GameController::UpdatePlayerCards() {
  mainMenuCard->UpdatePlayerCard(*PlayerData);
  bigPlayerCard->UpdatePlayerCard(*PlayerData);
}

void GameController::UpdateCurrencyContainers() {
  for (UI::CurrencyContainer* container : CurrencyContainers) container->SetText();
}

// --- currency and levels -------------------------------------------------------------------------

void GameController::AddSoftCurrency(std::int32_t amount) {
  // The sum is formed in 64 bits, so adding two 32-bit amounts cannot overflow before Wrapping
  // turns it into the stored value.
  PlayerData->Inventory.SoftCurrency = Wrapping(std::int64_t{PlayerData->Inventory.SoftCurrency} + amount);
  SavePlayerData();
  UpdateCurrencyContainers();
}

void GameController::AddHardCurrency(std::int32_t amount) {
  PlayerData->Inventory.HardCurrency = Wrapping(std::int64_t{PlayerData->Inventory.HardCurrency} + amount);
  SavePlayerData();
  UpdateCurrencyContainers();
}

void GameController::SubtractSoftCurrency(std::int32_t amount) {
  // The balance is not checked here: taking 50 from 30 stores -20. A caller that must not overdraw
  // has to compare first.
  PlayerData->Inventory.SoftCurrency = Wrapping(std::int64_t{PlayerData->Inventory.SoftCurrency} - amount);
  SavePlayerData();
  UpdateCurrencyContainers();
}

void GameController::SubtractHardCurrency(std::int32_t amount) {
  PlayerData->Inventory.HardCurrency = Wrapping(std::int64_t{PlayerData->Inventory.HardCurrency} - amount);
  SavePlayerData();
  UpdateCurrencyContainers();
}

namespace {
// Raises the level by one within 1 to 100 and tells whether it can rise further: 98 becomes 99 and
// gives true, 99 becomes 100 and gives false, and 100 stays there with false. False therefore does
// not mean that nothing changed.
bool RaiseLevel(std::int32_t& level) {
  level = std::clamp(level + 1, 1, 100);
  return level != 100;
}
}  // namespace

// These two change the profile in memory and do not save it; the caller has to call SavePlayerData
// once its changes are done.
bool GameController::IncreasePowerLevel() { return RaiseLevel(PlayerData->Statistics.PowerLevel); }
bool GameController::IncreaseBounceLevel() { return RaiseLevel(PlayerData->Statistics.BounceLevel); }

// Puts the tap, input and ball singletons back before the screens change. Close and Open merely
// start routines, so both panels are still in transition when this returns.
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
void RefreshUnlocks(const std::vector<std::shared_ptr<Item>>& items, const std::string& unlockString) {
  // Writes both ways: an item whose position is '0' or past the end of the string is locked again,
  // whatever its flag said before.
  for (const auto& item : items) item->Unlocked = IsUnlockedAt(unlockString, item->UnlockedDataIndex);
}
}  // namespace

void GameController::UpdateClothing() { RefreshUnlocks(Clothes, PlayerData->Inventory.ClothingUnlockedData); }
void GameController::UpdateFaces() { RefreshUnlocks(Bodies, PlayerData->Inventory.FaceUnlockedData); }
void GameController::UpdateFootballs() { RefreshUnlocks(Footballs, PlayerData->Inventory.FootballUnlockedData); }

// Compares the exact name and takes the first match; an unknown name gives null, which callers
// have to handle.
std::shared_ptr<Coach> GameController::GetCoach(std::string_view n) const {
  for (const auto& coach : Coaches)
    if (coach->Name == n) return coach;
  return nullptr;
}

// Changes the profile's string, not the item's Unlocked flag, which follows at the next
// UpdateClothing. Faces and footballs work the same way with their own Update methods.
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

}  // namespace Code::Game
