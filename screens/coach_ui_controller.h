// The coach card at the side of the screen, with the chosen coach's live picture.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class CoachUIController : public Base::CommonFormUIController {
 public:
  /// Shrinks the card while the ball flies.
  void MakeSmall() { small = true; }
  /// Brings the card back to full size at the end of a shot.
  void MakeBig() { small = false; }
  bool IsSmall() const { return small; }

 private:
  bool small = false;


 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
