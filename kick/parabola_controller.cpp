/*
 * Steps an object along the path that Start builds once from the markers. FollowParabola rewinds
 * the clock and begins a flight; Update then advances the clock by the frame time and places the
 * object. A clock at its maximum value means no flight, so StopFollow puts it there and the next
 * Update ends the flight.
 */
#include "kick/parabola_controller.h"

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace Code::Game::Parabola {

void ParabolaController::Start() {
  if (!ParabolaRoot) {
    Debug::LogWarning(Name() + ": ParabolaController has no ParabolaRoot; the ball cannot fly");
    return;
  }
  std::string error;
  parabolaFly = ParabolaFly::Build(ParabolaRoot->transform(), &error);
  if (!parabolaFly) {
    Debug::LogError(error);
    return;
  }
  if (Autostart) {
    RefreshTransforms(Speed);
    FollowParabola();
  }
}

void ParabolaController::RefreshTransforms(float speed) {
  if (parabolaFly) parabolaFly->RefreshTransforms(speed);
}

Vector3 ParabolaController::GetPositionAtTime(float time) const {
  return parabolaFly ? parabolaFly->GetPositionAtTime(time) : transform().Position();
}

void ParabolaController::FollowParabola() {
  if (!parabolaFly || parabolaFly->Points().empty()) {
    Debug::LogError(Name() + ": FollowParabola needs a path with points");
    return;
  }
  RefreshTransforms(Speed);
  animationTime = 0;
  if (Target) Target->SetPosition(parabolaFly->Points().front()->Position());
  Animation = true;
}

void ParabolaController::Update() {
  nextParbola = false;
  if (!Animation || !parabolaFly) return;
  const float duration = parabolaFly->GetDuration();
  if (animationTime < duration) {
    // Refreshed ahead of both index lookups, so they share the same part durations and differ only
    // by the time step.
    RefreshTransforms(Speed);
    const int before = parabolaFly->GetParabolaIndexAtTime(animationTime);
    animationTime += scene().Time().DeltaTime;
    const int after = parabolaFly->GetParabolaIndexAtTime(animationTime);
    transform().SetPosition(parabolaFly->GetPositionAtTime(animationTime));
    nextParbola = before != after;
  } else if (animationTime > duration) {
    // Reached in the frame after a step has passed the duration, and also by a controller that has
    // not been launched yet.
    animationTime = std::numeric_limits<float>::max();
    Animation = false;
  }
}

}  // namespace Code::Game::Parabola
