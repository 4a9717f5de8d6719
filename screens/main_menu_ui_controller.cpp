#include "screens/main_menu_ui_controller.h"

#include "core/game_model.h"
#include "customisation/character_menu_ui_controller.h"
#include "customisation/football_menu_ui_controller.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "game/game_controller.h"
#include "kick/camera_controller.h"
#include "kick/timed_tap_controller.h"
#include "platform/ui/button.h"
#include "screens/settings_menu_ui_controller.h"
#include "screens/upgrade_button.h"

namespace Code::Game::UI {

void MainMenuUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
  if (buyPower) buyPower->Initialize();
  if (buyBounce) buyBounce->Initialize();
  Model->ProfileChanged.AddListener([this] {
    for (UpgradeButton* upgrade : {buyPower, buyBounce})
      if (upgrade) upgrade->ShowLevel();
  });
  AddListeners();
  Open(0);
}

void MainMenuUIController::AddListeners() {
  if (perfectTapBtn) {
    // A timing game judges the moment of contact: the tap is taken when the finger comes down,
    // not when it lifts.
    perfectTapBtn->ClickOnPress = true;
    perfectTapBtn->AddListener([] { TimedTap::TimedTapController::Instance().PerformTap(); });
  }
  if (clothing)
    clothing->AddListener([this] {
      Camera::CameraController::Instance().SetClothingCamera();
      Close(0);
      GameController::Instance().characterMenuUIController->Open(CustomisationMenuDelay);
    });
  if (football)
    football->AddListener([this] {
      Camera::CameraController::Instance().SetFootballCamera();
      Close(0);
      GameController::Instance().FootballMenuUIController->Open(CustomisationMenuDelay);
    });
  if (playerCard)
    playerCard->AddListener([this] {
      Close(0);
      GameController::Instance().PlayercardMenuUIController->Open(0);
    });
  if (Settings)
    Settings->AddListener([] { GameController::Instance().SettingsMenuUIController->Open(0); });
}

}  // namespace Code::Game::UI
