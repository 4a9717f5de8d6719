#include "screens/game_over_ui_controller.h"

namespace Code::Game::UI {

void GameOverUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
  Close(0);
}

}  // namespace Code::Game::UI
