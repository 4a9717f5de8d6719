#include "customisation/playercard_menu_ui_controller.h"

namespace Code::Game::UI {

void PlayercardMenuUIController::OnInitialize() { CommonFormUIController::OnInitialize(); }

}  // namespace Code::Game::UI
