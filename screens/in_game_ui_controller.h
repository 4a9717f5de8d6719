// The in-game bar shown while the ball flies: currency and the pause button. Starts hidden.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class InGameUIController : public Base::BaseUIController {
 public:

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override { return CommonOpening(); }
  Routine HandleScreenClosing() override { return CommonClosing(); }
};

}  // namespace Code::Game::UI
