#include "screens/settings_menu_ui_controller.h"

namespace Code::Game::UI {

void SettingsMenuUIController::OnInitialize() {
  BaseUIController::OnInitialize();
}

}  // namespace Code::Game::UI
