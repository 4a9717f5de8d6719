// The camera rig: the game's virtual cameras, of which the main play camera follows the ball.
// At each kick its follow along the road is loosened and then eased back to rigid over 2.5 s.
// A singleton that does not register at creation (found by search on first use).
#pragma once

#include <cstdint>

#include "core/singleton.h"
#include "platform/routine.h"

class VirtualCamera;

namespace Code::Game::Camera {

enum class ECameraType : std::int32_t {
  MAIN = 0,
  CLOTHING = 1,
  FOOTBALL = 2,
  FACE = 3,
  BACKNBR = 4
};

class CameraController : public Util::Singleton<CameraController> {
 public:
  // --- scene data ---
  VirtualCamera* mainCamera = nullptr;

  ECameraType CurrentActiveCamera = ECameraType::MAIN;

  /// Follow damping along z = `zDamp` now, held `zDampTime` s, then eased to about 0 over 2.5 s.
  void SetCameraZDamp(float zDamp, float zDampTime);
  /// The main camera's current follow damping along z (s).
  float CurrentZDamping() const;

  void OnCreate() override;

 private:
  Routine WaitForDampTimeComplete(float zDampTime);

  VirtualCamera* transposer = nullptr;
  RoutineHandle dampRoutine;
  float elapsedTime = 0;
  float waitTime = 2.5f;
};

}  // namespace Code::Game::Camera
