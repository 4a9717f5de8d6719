// Steering: while a shot is in play the finger's position across the middle third of the screen
// picks a target x on the road, and the steering target (the path's root during the flight, the
// ball after the first bounce) is eased towards it every physics step, more slowly as the ball
// slows down. A singleton; sampled in frame step 3, applied in the fixed step.
#pragma once

#include "core/singleton.h"
#include "platform/event.h"
#include "platform/math.h"

namespace Code::Game {

namespace Parabola {
class Ball;
}

class PlayerInputController : public Util::Singleton<PlayerInputController> {
 public:
  float input = 0.5f;      // the finger across the steering band, 0 (left) to 1 (right)
  bool TakeInput = false;  // steering is live
  Transform* Target = nullptr;
  Vector2 MinMaxPos{-4, 4};  // the road's x range: leftmost and rightmost target x
  Parabola::Ball* ball = nullptr;

  /// Raised once a flight, the first time the finger has moved the steering at least SteeredBy
  /// from the middle of the band.
  Event OnSteered;
  static constexpr float SteeredBy = 0.2f;

  /// Back to the middle with no target; the path's root, when it is still the target, goes back
  /// to the centre line.
  void Reset();
  /// Samples the finger; only the middle third of the screen steers.
  float HandleInput();
  float SmoothTime() const { return smoothTime; }

  void OnCreate() override;
  void Start() override { Reset(); }
  void Update() override;
  void FixedUpdate() override;

 private:
  static constexpr Vector2 screenInputRange{0, 1};
  static constexpr Vector3 ballMovementSmoothTimeRange{4, 1, 0};
  /// Takes `screenFraction` from the screen width, at creation and again whenever the width
  /// changes (a phone turned, a window resized), so the band always spans the middle third.
  void FitBandToScreen(int screenWidth);

  float screenFraction = 0;  // pixels in each outer third of the screen
  int bandScreenWidth = -1;  // the screen width `screenFraction` was taken from
  float inputx = 0;
  float smoothTime = 2;
  bool steered = false;  // OnSteered was raised in this flight
  Vector3 velocity;
};

/// Keeps its object 50 units ahead of the ball along the road.
class FollowBallZPos : public Behaviour {
 public:
  Transform* ball = nullptr;
  void Update() override;
};

/// Puts its object on the ball every frame.
class FollowPlayerDirectly : public Behaviour {
 public:
  void Update() override;
};

/// Keeps its object axis-aligned however its parent turns.
class IgnoreParentRotation : public Behaviour {
 public:
  void Update() override;
};

}  // namespace Code::Game
