#include "screens/settings_menu_ui_controller.h"

namespace Code::Game::UI {

void SettingsMenuUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
}

}  // namespace Code::Game::UI
