#include "screens/coach_ui_controller.h"

namespace Code::Game::UI {

void CoachUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
}

}  // namespace Code::Game::UI
