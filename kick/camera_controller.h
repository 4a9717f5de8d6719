// The camera rig: the game's virtual cameras (the main play camera that follows the ball and the
// close-ups of the customisation menus) and the blend timelines between them. Moving to a view is
// never a cut: each allowed move plays its own timeline, chosen by the view being left; moves
// that have no timeline are refused (logged as argument-out-of-range errors) and change nothing.
// At each kick the main camera's follow along the road is loosened, then eased back over 2.5 s.
// Moves between the character menu's views ask the menu to keep its parts hidden while they play
// (an event the game controller passes on). A singleton that does not register at creation (found
// by search on first use).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/singleton.h"
#include "platform/event.h"
#include "platform/routine.h"

class CameraTimeline;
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
  VirtualCamera* clothingCamera = nullptr;
  VirtualCamera* footballCamera = nullptr;
  VirtualCamera* faceCamera = nullptr;
  VirtualCamera* backNumberCamera = nullptr;
  VirtualCamera* middleCameraOne = nullptr;  // disabled at creation; waypoints of the timelines
  VirtualCamera* middleCameraTwo = nullptr;

  CameraTimeline* mainToClothingTimeline = nullptr;
  CameraTimeline* mainToFootballTimeline = nullptr;
  CameraTimeline* clothingToMainTimeline = nullptr;
  CameraTimeline* clothingToFaceTimeline = nullptr;
  CameraTimeline* clothingToBackTimeline = nullptr;
  CameraTimeline* faceToBackTimeline = nullptr;
  CameraTimeline* faceToClothingTimeline = nullptr;
  CameraTimeline* faceToMainTimeline = nullptr;
  CameraTimeline* backToFaceTimeline = nullptr;
  CameraTimeline* backToClothingTimeline = nullptr;
  CameraTimeline* backToMainTimeline = nullptr;
  CameraTimeline* footballToMainTimeline = nullptr;
  CameraTimeline* footballToClothingTimeline = nullptr;

  /// The view last moved to.
  ECameraType CurrentActiveCamera = ECameraType::MAIN;

  /// How the character menu hides its parts while a move between its views plays.
  struct MenuHiding {
    float TopBottomWait = 0;  // s until the top and bottom bars come back
    float CarouselWait = 0;   // s until the carousel comes back
    bool KeepHiding = false;  // the carousel stays hidden (the back-number view has none)
  };
  /// A move between the character menu's views began: LastMenuHiding() says how to hide.
  Event OnMenuHidingAsked;
  const MenuHiding& LastMenuHiding() const { return lastMenuHiding; }

  // --- moves (callers: the main menu, the character menu and the football menu) ---
  void SetMainCamera();
  /// From the clothing view (or an unknown one) it only records the view.
  void SetClothingCamera();
  /// Plays the main-to-football timeline from any view.
  void SetFootballCamera();
  void SetFaceCamera();
  void SetBackNMBRCamera();

  /// Follow damping along z = `zDamp` now, held `zDampTime` s, then eased to about 0 over 2.5 s.
  void SetCameraZDamp(float zDamp, float zDampTime);
  /// The main camera's current follow damping along z (s).
  float CurrentZDamping() const;

  void OnCreate() override;

 private:
  Routine WaitForDampTimeComplete(float zDampTime);
  static void StopTimelines(std::initializer_list<CameraTimeline*> timelines);
  /// Plays from the start: time 0, evaluated at once, then played.
  static void PlayTimeline(CameraTimeline* timeline);
  /// Asks the character menu to hide its parts while the camera flies between its views.
  void HideCharacterMenu(float topBottomWait, float carouselWait, bool keepHiding);
  void Refuse(const char* move) const;

  MenuHiding lastMenuHiding;
  VirtualCamera* transposer = nullptr;
  RoutineHandle dampRoutine;
  float elapsedTime = 0;
  float waitTime = 2.5f;
};

}  // namespace Code::Game::Camera
