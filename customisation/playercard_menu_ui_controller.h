// The player-card menu: the large card, its backgrounds and sharing.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class PlayercardMenuUIController : public Base::CommonFormUIController {
 public:
 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
