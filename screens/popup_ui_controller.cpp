#include "screens/popup_ui_controller.h"

namespace Code::Game::UI {

void PopupUIController::OnInitialize() {
  BaseUIController::OnInitialize();
}

}  // namespace Code::Game::UI
