// The main menu: the tap area that kicks, the tap bar, and the ways into upgrades, customisation
// and settings. Opens at start-up and after every shot.
#pragma once

#include "screens/base_ui_controller.h"

class Button;

namespace Code::Game::UI {

class MainMenuUIController : public Base::CommonFormUIController {
 public:
  // --- scene data ---
  Button* perfectTapBtn = nullptr;

 protected:
  void OnInitialize() override;

 private:
  void AddListeners();
};

}  // namespace Code::Game::UI
