// The game-over screen: the shot's result, the double-score offer, retry. Starts closed.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class GameOverUIController : public Base::CommonFormUIController {
 public:

 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
