// The in-game bar, shown while the ball is in play: the currency and the pause button, which
// freezes the ball and opens the settings screen as the pause screen. Opened by the launch, closed
// when the shot ends; the settings screen resumes the ball. Screen sequences are the common form.
#pragma once

#include "platform/math.h"
#include "screens/base_ui_controller.h"

class Button;

namespace Code::Game::UI {

class InGameUIController : public Base::CommonFormUIController {
 public:
  // --- scene data ---
  Button* Settings = nullptr;

  /// The ball's velocity when the game was paused (units/s), given back on resume.
  Vector3 vel;
  /// Whether the ball was still following its parabola when the game was paused: resuming sets
  /// the follower going again only then, so a pause after the first bounce does not put the ball
  /// back on the path.
  bool followingParabolaWhenPaused = false;

  /// The pause: stores the velocity, freezes the ball, stops the parabola and opens the settings
  /// screen in its pause mode.
  void Pause();

 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
