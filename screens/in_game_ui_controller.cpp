#include "screens/in_game_ui_controller.h"

namespace Code::Game::UI {

void InGameUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
}

}  // namespace Code::Game::UI
