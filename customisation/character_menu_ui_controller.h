// The character menu: country, name, back number, faces and clothing.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class CharacterMenuUIController : public Base::BaseUIController {
 public:

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override { return CommonOpening(); }
  Routine HandleScreenClosing() override { return CommonClosing(); }
};

}  // namespace Code::Game::UI
