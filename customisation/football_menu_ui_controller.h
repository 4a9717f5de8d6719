// The football menu: the ball carousel; it also holds the scene's ball model, which shows the
// selected ball.
#pragma once

#include "core/catalogue.h"
#include "screens/base_ui_controller.h"

class MeshRenderer;

namespace Code::Game::UI {

using Code::Game::Football;

class FootballMenuUIController : public Base::CommonFormUIController {
 public:
  /// The scene's ball model, which shows the selected football (scene data).
  MeshRenderer* ballRenderer = nullptr;

  /// Gives the scene's ball the football's mesh and material.
  void ShowBall(const Football& football);
  const std::string& ShownBall() const { return shownBall; }

 private:
  std::string shownBall;

 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
