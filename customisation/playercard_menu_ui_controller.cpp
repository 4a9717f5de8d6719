#include "customisation/playercard_menu_ui_controller.h"

namespace Code::Game::UI {

void PlayercardMenuUIController::OnInitialize() { CommonFormUIController::OnInitialize(); }

void PlayercardMenuUIController::CloseScrollView() {}

}  // namespace Code::Game::UI
