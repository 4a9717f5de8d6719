/*
 * Turns a request for a view into a blend timeline, with CurrentActiveCamera as the state. A move
 * first stops timelines that lead out of the requested view, then starts the one for the move,
 * chosen by the view being left except for football, and records the new view last because the
 * choice needs the old value. Moves between the clothing, face and back-number views also send
 * hiding times through OnMenuHidingAsked. Separately, SetCameraZDamp sets the main camera's follow
 * damping and starts a routine that fades it out.
 */
#include "kick/camera_controller.h"

#include <string>

#include "platform/camera_timeline.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/scene.h"
#include "platform/virtual_camera.h"

namespace Code::Game::Camera {

void CameraController::OnCreate() {
  // Not registered here: the first Instance() finds the controller by searching the scene.
  if (mainCamera) mainCamera->SetEnabled(true);
  // With these six disabled, the rig starts on the main camera, in step with CurrentActiveCamera,
  // which starts as MAIN.
  for (VirtualCamera* camera : {clothingCamera, footballCamera, faceCamera, backNumberCamera,
                                middleCameraOne, middleCameraTwo})
    if (camera) camera->SetEnabled(false);
}

// --- moves ---------------------------------------------------------------------------------------

void CameraController::StopTimelines(std::initializer_list<CameraTimeline*> timelines) {
  for (CameraTimeline* timeline : timelines)
    if (timeline) timeline->Stop();
}

void CameraController::PlayTimeline(CameraTimeline* timeline) {
  // A missing timeline only logs a warning; the caller still records the new view, so later moves
  // are chosen as if the blend had played.
  if (!timeline) {
    Debug::LogWarning("CameraController: a move's timeline is not set in the scene");
    return;
  }
  // Rewinding and evaluating before Play applies the first pose at once, even when the timeline
  // was stopped halfway the last time.
  timeline->SetTime(0);
  timeline->Evaluate();
  timeline->Play();
}

void CameraController::HideCharacterMenu(float topBottomWait, float carouselWait, bool keepHiding) {
  // Stored before the event is raised: the event carries no arguments, so listeners read the
  // values through LastMenuHiding.
  lastMenuHiding = {topBottomWait, carouselWait, keepHiding};
  OnMenuHidingAsked.Invoke();
}

void CameraController::Refuse(const char* move) const {
  // The view is logged as its number: asking for the face view from the main one logs 0.
  Debug::LogError(std::string(move) + ": argument out of range: CurrentActiveCamera = " +
                  std::to_string(static_cast<int>(CurrentActiveCamera)));
}

void CameraController::SetMainCamera() {
  // A timeline out of the main view may still be running from the last move and would compete with
  // the one leading back.
  StopTimelines({mainToClothingTimeline, mainToFootballTimeline});
  switch (CurrentActiveCamera) {
    case ECameraType::CLOTHING:
      PlayTimeline(clothingToMainTimeline);
      break;
    case ECameraType::FOOTBALL:
      PlayTimeline(footballToMainTimeline);
      break;
    case ECameraType::FACE:
      PlayTimeline(faceToMainTimeline);
      break;
    case ECameraType::BACKNBR:
      PlayTimeline(backToMainTimeline);
      break;
    default:
      // Returning here skips the assignment below, so CurrentActiveCamera keeps its value. A
      // request for the main view while already there ends here too.
      return Refuse("SetMainCamera");
  }
  CurrentActiveCamera = ECameraType::MAIN;
}

void CameraController::SetClothingCamera() {
  StopTimelines({clothingToMainTimeline, clothingToBackTimeline, clothingToFaceTimeline});
  switch (CurrentActiveCamera) {
    case ECameraType::MAIN:
      PlayTimeline(mainToClothingTimeline);
      break;
    case ECameraType::FOOTBALL:
      PlayTimeline(footballToClothingTimeline);
      break;
    case ECameraType::FACE:
      PlayTimeline(faceToClothingTimeline);
      HideCharacterMenu(1, 1, false);
      break;
    case ECameraType::BACKNBR:
      PlayTimeline(backToClothingTimeline);
      HideCharacterMenu(2, 1, false);
      break;
    default:
      break;  // already there: the view is only recorded
  }
  CurrentActiveCamera = ECameraType::CLOTHING;
}

void CameraController::SetFootballCamera() {
  StopTimelines({footballToClothingTimeline, footballToMainTimeline});
  PlayTimeline(mainToFootballTimeline);
  CurrentActiveCamera = ECameraType::FOOTBALL;
}

void CameraController::SetFaceCamera() {
  StopTimelines({faceToBackTimeline, faceToClothingTimeline, faceToMainTimeline});
  switch (CurrentActiveCamera) {
    case ECameraType::BACKNBR:
      PlayTimeline(backToFaceTimeline);
      HideCharacterMenu(2, 2, false);
      break;
    case ECameraType::CLOTHING:
      PlayTimeline(clothingToFaceTimeline);
      HideCharacterMenu(1, 1, false);
      break;
    // The main and football views have no direct move to the face view; they have to go through
    // the clothing view first.
    default:
      return Refuse("SetFaceCamera");
  }
  CurrentActiveCamera = ECameraType::FACE;
}

void CameraController::SetBackNMBRCamera() {
  StopTimelines({backToClothingTimeline, backToFaceTimeline, backToMainTimeline});
  switch (CurrentActiveCamera) {
    case ECameraType::FACE:
      PlayTimeline(faceToBackTimeline);
      HideCharacterMenu(2, 2, true);
      break;
    case ECameraType::CLOTHING:
      PlayTimeline(clothingToBackTimeline);
      HideCharacterMenu(2, 2, true);
      break;
    default:
      return Refuse("SetBackNMBRCamera");
  }
  CurrentActiveCamera = ECameraType::BACKNBR;
}

// --- follow damping at the kick ------------------------------------------------------------------

void CameraController::SetCameraZDamp(float zDamp, float zDampTime) {
  transposer = mainCamera;
  if (transposer) transposer->ZDamping = zDamp;
  StartRoutine(WaitForDampTimeComplete(zDampTime));
}

float CameraController::CurrentZDamping() const { return mainCamera ? mainCamera->ZDamping : 0; }

Routine CameraController::WaitForDampTimeComplete(float zDampTime) {
  elapsedTime = 0;
  co_await WaitForSeconds{zDampTime};
  // Read after the hold, so the easing starts from whatever the damping is by then.
  const float start = transposer ? transposer->ZDamping : 0;
  while (elapsedTime < waitTime) {
    // From a start of 4, the value 1.25 s into the easing is 2. The loop ends before the factor
    // reaches 1, so the last value written is a little short of 0.
    if (transposer) transposer->ZDamping = Mathf::Lerp(start, 0, elapsedTime / waitTime);
    elapsedTime += scene().Time().DeltaTime;
    co_await NextFrame{};
  }
}

}  // namespace Code::Game::Camera
