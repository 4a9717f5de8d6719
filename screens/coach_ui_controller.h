// The coach card at the side of the screen, with the chosen coach's live picture.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class CoachUIController : public Base::CommonFormUIController {
 public:

 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
