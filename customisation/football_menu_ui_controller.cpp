#include "customisation/football_menu_ui_controller.h"

namespace Code::Game::UI {

void FootballMenuUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
}

void FootballMenuUIController::ShowBall(const Football& football) { shownBall = football.Name; }

}  // namespace Code::Game::UI
