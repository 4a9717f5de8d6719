// Steering: the finger moves the ball's path, then the ball, left and right.
#pragma once

#include "core/singleton.h"

namespace Code::Game {

class PlayerInputController : public Util::Singleton<PlayerInputController> {
 public:
  /// Back to the middle, steering off.
  void Reset() {}

 protected:
  void OnCreate() override { Singleton::OnCreate(); }
};

}  // namespace Code::Game
