#include "screens/popup_ui_controller.h"

namespace Code::Game::UI {

void PopupUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
}

}  // namespace Code::Game::UI
