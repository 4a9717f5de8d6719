// The in-game bar shown while the ball flies: currency and the pause button. Starts hidden.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class InGameUIController : public Base::CommonFormUIController {
 public:

 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
