// The behaviour that flies its object along the parabola path under ParabolaRoot. The game puts
// one on the ball; a flight starts at the kick and runs until the first ground contact (or the
// path's end). The whole path is refreshed every frame of a flight, so steering and end-point
// moves act at once. Frame step 3.
#pragma once

#include <limits>
#include <optional>

#include "kick/parabola.h"
#include "platform/component.h"

class Rigidbody;

namespace Code::Game::Parabola {

class ParabolaController : public Behaviour {
 public:
  // --- scene data ---
  Transform* Target = nullptr;  // placed on the first point when a flight starts
  Rigidbody* ballRb = nullptr;  // carried; nothing reads it
  float Speed = 1;              // units per second along each part's polyline
  float StartSpeed = 1;         // Speed at creation; the launch adds the power bonus to it
  GameObject* ParabolaRoot = nullptr;
  bool Autostart = true;

  bool Animation = true;     // a flight is running (also cleared while paused)
  bool nextParbola = false;  // true in the frame the flight passes into the next part

  void OnCreate() override { StartSpeed = Speed; }
  void Start() override;
  void Update() override;

  void FollowParabola();
  void StopFollowParabola() { Animation = false; }
  void StopFollow() { animationTime = std::numeric_limits<float>::max(); }
  void RefreshTransforms(float speed);

  const ParabolaFly* Path() const { return parabolaFly ? &*parabolaFly : nullptr; }
  float GetDuration() const { return parabolaFly ? parabolaFly->GetDuration() : 0; }
  Vector3 GetPositionAtTime(float time) const;
  float AnimationTime() const { return animationTime; }

 private:
  float animationTime = std::numeric_limits<float>::max();
  std::optional<ParabolaFly> parabolaFly;
};

}  // namespace Code::Game::Parabola
