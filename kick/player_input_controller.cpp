#include "kick/player_input_controller.h"

#include <cmath>

#include "kick/ball.h"
#include "platform/input.h"
#include "platform/numbers.h"
#include "platform/scene.h"

namespace Code::Game {

void PlayerInputController::OnCreate() {
  Singleton::OnCreate();
  const Input* pointer = scene().TryService<Input>();
  FitBandToScreen(pointer ? pointer->ScreenWidth() : 1080);
}

void PlayerInputController::FitBandToScreen(int screenWidth) {
  screenFraction = static_cast<float>(screenWidth) * 0.33333334f;
  bandScreenWidth = screenWidth;
}

void PlayerInputController::Reset() {
  // A shot left before its first bounce (paused, back to the main menu) leaves the path's root
  // where the finger steered it: it goes back to the road's centre line, as the first bounce would
  // have put it, so the next flight starts straight.
  const Parabola::Ball* theBall = ball ? ball : Parabola::Ball::Registered();
  if (Target && (!theBall || Target != &theBall->transform())) Target->SetPosition(Vector3::Zero());
  Target = nullptr;
  smoothTime = 2;
  input = 0.5f;
  inputx = input;              // the next shot's first physics steps come before its first sample
  velocity = Vector3::Zero();  // the last shot's easing must not drift the next one
  steered = false;
}

float PlayerInputController::HandleInput() {
  const Input* pointer = scene().TryService<Input>();
  if (!pointer || !pointer->PointerHeld()) return input;
  if (pointer->ScreenWidth() != bandScreenWidth) FitBandToScreen(pointer->ScreenWidth());
  const float a = screenFraction;
  const float b = static_cast<float>(pointer->ScreenWidth()) - screenFraction;
  const float p = Mathf::Clamp(pointer->PointerPosition().x, a, b);
  // On a 1080 pixel screen the band runs from 360 to 720, so x = 450 gives 0.25. A finger on or
  // beyond an edge fails this strict test, and the last value stays.
  if (a < p && p < b) input = (p - a) / (b - a);
  return input;
}

void PlayerInputController::Update() {
  if (!TakeInput) return;
  inputx = HandleInput();
  if (!steered && std::fabs(inputx - 0.5f) >= SteeredBy) {
    steered = true;
    OnSteered.Invoke();
  }
}

void PlayerInputController::FixedUpdate() {
  const Input* pointer = scene().TryService<Input>();
  if (!pointer || !pointer->PointerHeld() || !TakeInput || !Target) return;
  // With the default range, 0.25 becomes -4 + 0.25 * 8 = -2.
  const float targetX = MinMaxPos.x + inputx * (MinMaxPos.y - MinMaxPos.x) /
                                          (screenInputRange.y - screenInputRange.x);
  const Vector3 R = ballMovementSmoothTimeRange;
  const Parabola::Ball* theBall = ball ? ball : Parabola::Ball::Registered();
  // After the first bounce the time grows from 1 at the starting speed to 4 at rest; half speed
  // gives 4 + 0.5 * (1 - 4) = 2.5. StartZVelocitySet keeps an unset start speed out of the
  // division.
  if (theBall && theBall->HadFirstBounce() && theBall->StartZVelocitySet)
    smoothTime = R.x + (theBall->ZVelocity() / theBall->StartZVelocity) * (R.y - R.x);
  else
    smoothTime = R.y;
  const Vector3 current = Target->Position();
  // y and z are taken from the current position, so only x is eased.
  const Vector3 goal{targetX, current.y, current.z};
  Target->SetPosition(Mathf::SmoothDamp(current, goal, velocity, smoothTime, Mathf::Infinity,
                                        scene().Time().DeltaTime));
}

void FollowBallZPos::Update() {
  if (!ball) return;
  const Vector3 own = transform().Position();
  transform().SetPosition({own.x, own.y, ball->Position().z + 50});
}

void FollowPlayerDirectly::Update() {
  if (const Parabola::Ball* theBall = Parabola::Ball::Registered())
    transform().SetPosition(theBall->transform().Position());
}

void IgnoreParentRotation::Update() {
  transform().SetLocalRotation(Quaternion::Identity());
  // The world rotation is set last and decides the result; a local identity alone would still
  // inherit the parent's turn.
  transform().SetRotation(Quaternion::Identity());
}

}  // namespace Code::Game
