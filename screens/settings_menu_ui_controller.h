// The settings screen: music, sound effects, haptics, pause and resume. Opens over any screen.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class SettingsMenuUIController : public Base::BaseUIController {
 public:

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override { return CommonOpening(); }
  Routine HandleScreenClosing() override { return CommonClosing(); }
};

}  // namespace Code::Game::UI
