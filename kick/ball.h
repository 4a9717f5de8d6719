// The ball: rides the kick's parabola, then bounces on under physics; measures and rewards the shot.
// A singleton on the ball object; the tap starts its flight, the game-over screen collects its reward.
#pragma once

#include "core/singleton.h"
#include "platform/math.h"

namespace Code::Game::Parabola {

class Ball : public Util::Singleton<Ball> {
 public:
  /// Back to the start position, at rest, ready for the next kick.
  void Reset();
  Vector3 startPosition;

 protected:
  void OnCreate() override;
};

}  // namespace Code::Game::Parabola
