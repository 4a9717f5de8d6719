// The football menu: the camera looks at the ball, and a carousel of football buttons slides up
// from below; an owned ball is put on the scene's ball model at once, a locked one opens the buy
// popup. The screen also owns the ball model's look (ShowBall), which the game controller keeps
// on the profile's selected ball. Opened from the main menu on the football view.
#pragma once

#include <string>
#include <vector>

#include "core/base_ui_controller.h"
#include "core/catalogue.h"
#include "customisation/unlockable_button.h"
#include "platform/scene.h"

class Button;
class MeshRenderer;
class RectTransform;

namespace Code::Game::UI {

using Code::Game::Football;
class UnlockableFootballButton;

class FootballMenuUIController : public Base::BaseUIController {
 public:
  // --- scene data ---
  RectTransform* ScrollViewContainer = nullptr;
  Button* mainMenu = nullptr;
  Button* clothingMenu = nullptr;
  Transform* holder = nullptr;
  SceneTemplate unlockableFootballButton;  // makes an UnlockableFootballButton
  Button* Settings = nullptr;
  /// The scene's ball model, which shows the selected football (its mesh and material).
  MeshRenderer* ballRenderer = nullptr;

  static constexpr float OpenCarouselY = -280;  // anchored Y of the slid-up carousel
  static constexpr float SlideTime = 1;         // s

  /// Gives the scene's ball the football's mesh and material.
  void ShowBall(const Football& football);
  const std::string& ShownBall() const { return shownBall; }

  /// The football buttons ask for the buy popup here.
  ItemButtonEvents ItemButtons;
  /// The football buttons, made once at start-up.
  const std::vector<UnlockableFootballButton*>& Buttons() const { return _buttons; }

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override;
  Routine HandleScreenClosing() override;

 private:
  void AddFootballs();
  std::string shownBall;
  float scrollViewStartPos = 0;
  std::vector<UnlockableFootballButton*> _buttons;
};

}  // namespace Code::Game::UI
