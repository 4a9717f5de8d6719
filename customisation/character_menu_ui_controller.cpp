#include "customisation/character_menu_ui_controller.h"

namespace Code::Game::UI {

void CharacterMenuUIController::OnInitialize() { CommonFormUIController::OnInitialize(); }

}  // namespace Code::Game::UI
