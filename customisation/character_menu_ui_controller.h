// The character menu: country, name, back number, faces and clothing.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class CharacterMenuUIController : public Base::CommonFormUIController {
 public:
 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
