// The player-card menu: the large card, its backgrounds and sharing.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class PlayercardMenuUIController : public Base::BaseUIController {
 public:

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override { return CommonOpening(); }
  Routine HandleScreenClosing() override { return CommonClosing(); }
};

}  // namespace Code::Game::UI
