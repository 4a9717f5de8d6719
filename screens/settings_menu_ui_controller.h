// The settings screen: music, sound effects, haptics, pause and resume. Opens over any screen.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class SettingsMenuUIController : public Base::CommonFormUIController {
 public:

 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
