// The main menu: tap area, upgrades, the ways into customisation and settings. Opens at start-up.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class MainMenuUIController : public Base::BaseUIController {
 public:

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override { return CommonOpening(); }
  Routine HandleScreenClosing() override { return CommonClosing(); }
};

}  // namespace Code::Game::UI
