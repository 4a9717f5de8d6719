// The coach card at the side of the screen, with the chosen coach's live picture.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class CoachUIController : public Base::BaseUIController {
 public:

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override { return CommonOpening(); }
  Routine HandleScreenClosing() override { return CommonClosing(); }
};

}  // namespace Code::Game::UI
