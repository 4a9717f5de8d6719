// The player-card menu: the large card, its backgrounds and sharing.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class PlayercardMenuUIController : public Base::CommonFormUIController {
 public:
  /// Closes the list of countries, coaches or backgrounds after a choice (called by the country
  /// button). Until the menu has its lists there is nothing to close.
  void CloseScrollView();

 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
