#include "screens/main_menu_ui_controller.h"

namespace Code::Game::UI {

void MainMenuUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
  Open(0);
}

}  // namespace Code::Game::UI
