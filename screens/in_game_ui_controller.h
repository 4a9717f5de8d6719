// The in-game bar, shown while the ball is in play: the currency and the pause button, which asks
// the game controller to freeze the ball and open the settings screen as the pause screen. Opened
// by the launch, closed when the shot ends. Screen sequences are the common form.
#pragma once

#include "core/base_ui_controller.h"

class Button;

namespace Code::Game::UI {

class InGameUIController : public Base::CommonFormUIController {
 public:
  // --- scene data ---
  Button* Settings = nullptr;

  /// The pause button was pressed.
  Event OnPauseAsked;

 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
