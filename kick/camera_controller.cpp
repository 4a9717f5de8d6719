#include "kick/camera_controller.h"

#include "platform/numbers.h"
#include "platform/scene.h"
#include "platform/virtual_camera.h"

namespace Code::Game::Camera {

void CameraController::OnCreate() {
  // Not registered here: the first Instance() finds the controller by searching the scene.
  if (mainCamera) mainCamera->SetEnabled(true);
}

void CameraController::SetCameraZDamp(float zDamp, float zDampTime) {
  transposer = mainCamera;
  if (transposer) transposer->ZDamping = zDamp;
  StartRoutine(WaitForDampTimeComplete(zDampTime));
}

float CameraController::CurrentZDamping() const { return mainCamera ? mainCamera->ZDamping : 0; }

Routine CameraController::WaitForDampTimeComplete(float zDampTime) {
  elapsedTime = 0;
  co_await WaitForSeconds{zDampTime};
  const float start = transposer ? transposer->ZDamping : 0;
  while (elapsedTime < waitTime) {
    if (transposer) transposer->ZDamping = Mathf::Lerp(start, 0, elapsedTime / waitTime);
    elapsedTime += scene().Time().DeltaTime;
    co_await NextFrame{};
  }
}

}  // namespace Code::Game::Camera
