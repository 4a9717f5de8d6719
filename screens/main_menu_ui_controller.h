// The main menu, shown between shots: the tap area that kicks, the two upgrade buttons and the
// ways into the customisation menus, the player card, the board and the settings, which it asks
// the game controller for. Opens at start-up and after every shot; the tap closes it. Screen
// sequences are the common form.
#pragma once

#include "core/base_ui_controller.h"

class Button;

namespace Code::Game::UI {

class UpgradeButton;

class MainMenuUIController : public Base::CommonFormUIController {
 public:
  // --- scene data ---
  Button* perfectTapBtn = nullptr;
  Button* clothing = nullptr;
  Button* football = nullptr;
  Button* playerCard = nullptr;
  Button* Settings = nullptr;
  /// Opens the board (beside the player's card).
  Button* board = nullptr;
  UpgradeButton* buyPower = nullptr;
  UpgradeButton* buyBounce = nullptr;

  /// The customisation menus start opening this long after the main menu starts closing (s).
  static constexpr float CustomisationMenuDelay = 1;

  /// The tap area was pressed: the game controller hands the tap to the kick.
  Event OnTapAsked;

 protected:
  void OnInitialize() override;

 private:
  void AddListeners();
};

}  // namespace Code::Game::UI
