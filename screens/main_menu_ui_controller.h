// The main menu: tap area, upgrades, the ways into customisation and settings. Opens at start-up.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class MainMenuUIController : public Base::CommonFormUIController {
 public:

 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
