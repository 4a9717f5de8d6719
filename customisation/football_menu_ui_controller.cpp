#include "customisation/football_menu_ui_controller.h"

#include "platform/render.h"

namespace Code::Game::UI {

void FootballMenuUIController::OnInitialize() { CommonFormUIController::OnInitialize(); }

void FootballMenuUIController::ShowBall(const Football& football) {
  shownBall = football.Name;
  if (!ballRenderer) return;
  if (football.Mesh) ballRenderer->SharedMesh = football.Mesh;
  if (football.Material) ballRenderer->SharedMaterial = football.Material;
}

}  // namespace Code::Game::UI
