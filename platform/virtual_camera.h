// Virtual cameras and the brain that flies the real camera between them. A VirtualCamera is a
// behaviour on its own object that describes a shot (follow target with a damped offset, look-at
// target, field of view, priority); the CameraBrain on the main camera's object picks the best
// enabled one after the frame (step 6, once everything has moved) and moves the Camera to it,
// blending over a blend time when the choice changes. Content code makes the cameras; game code
// enables them, changes priorities and damping (the camera rig loosens the z damping at a kick).
#pragma once

#include <optional>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

class GameObject;
class Scene;

/// Where a camera is and what it sees.
struct CameraState {
  Vector3 Position;        // world, units
  Quaternion Rotation;     // world; the camera looks along its +z
  float FieldOfView = 60;  // vertical, degrees
};

/// One shot. Enabled and active = a candidate for the brain (Behaviour::SetEnabled or the object's
/// active flag). While the brain runs, it updates every candidate's damped state each frame, so a
/// camera being blended to (or from) keeps moving with its targets.
class VirtualCamera : public Behaviour {
 public:
  /// Among enabled cameras the highest priority is live; on a tie the one enabled last.
  int Priority = 10;
  /// Followed object: the camera's position is its position + FollowOffset, damped per axis. Null:
  /// the camera stays where its own transform puts it.
  Handle<GameObject> Follow;
  /// Object the camera turns to face (no damping). Null: the camera keeps its own rotation.
  Handle<GameObject> LookAt;
  Vector3 FollowOffset{0, 3, -6};  // world units from the follow target
  /// Seconds to close about 99 % of a gap along each world axis (an exponential approach, the same
  /// at any frame rate); 0 is rigid. A target moving at v units/s is trailed by v x damping / 4.6.
  float XDamping = 0, YDamping = 0, ZDamping = 0;
  float FieldOfView = 60;  // vertical, degrees
  /// Seconds the brain takes to blend to this camera when it becomes live; negative: the brain's
  /// DefaultBlendTime.
  float BlendIn = -1;

  /// The damped pose of the last update (the follow position the damping has reached).
  const CameraState& State() const { return state; }
  Vector3 DampedPosition() const { return state.Position; }
  /// Moves the state `deltaTime` seconds towards its targets and writes it to the camera's own
  /// transform. The brain calls it; the first call after enabling (or Snap) jumps straight there.
  void UpdateState(float deltaTime);
  /// Makes the next update jump to the target without damping (after a target was teleported).
  void Snap() { stateValid = false; }

  void OnEnable() override;

 private:
  friend class CameraBrain;
  CameraState state;
  bool stateValid = false;
  long long enableOrder = 0;  // stamped by the brain: larger = enabled later
};

/// A hold on the brain's output (what a camera blend timeline asks for,
/// platform/camera_timeline.h): the pose `Weight` (0..1, already eased) of the way from `Start` to
/// `To`, bending through `Via`'s position half-way when it is set.
struct CameraHold {
  CameraState Start;  // where the move began (the pose on screen when the timeline took hold)
  Handle<VirtualCamera> To;
  Handle<VirtualCamera> Via;
  float Weight = 0;
};

/// Drives the Camera on its own object from the virtual cameras of its scene. One per scene; it
/// registers as the scene's service at creation (CameraBrain::Of) and leaves at destruction.
class CameraBrain : public Behaviour {
 public:
  /// Seconds of an ease-in-out blend between two live cameras; 0 cuts.
  float DefaultBlendTime = 1;

  static constexpr const char* MissingServiceHint =
      "add a CameraBrain to the main camera's object (content/game_scene.cpp does)";

  /// The live camera (nullptr when none is enabled).
  VirtualCamera* ActiveCamera() const { return active.Get(); }
  bool IsBlending() const { return blendDuration > 0 && blendElapsed < blendDuration; }
  /// 0..1 through the current blend (1 when not blending).
  float BlendProgress() const;
  /// The pose given to the camera in the last update.
  const CameraState& Output() const { return output; }
  bool HasOutput() const { return hasOutput; }
  /// Ends a running blend: the next update puts the camera exactly on the live one.
  void CutToActive() { blendDuration = 0; }

  /// One update of `deltaTime` seconds: what LateUpdate does with the scaled frame delta.
  void Advance(float deltaTime);

  /// Adds or updates `owner`'s hold; a new hold goes on top. While any hold is set, the newest
  /// decides the output (its cameras keep updating, enabled or not) and the brain's own choice
  /// waits; when the last is released the brain blends from there to its live camera.
  void SetHold(const Object& owner, const CameraHold& hold);
  void ReleaseHold(const Object& owner);
  bool IsHeld() const { return !holds.empty(); }
  /// Writes the output for the holds as they are now, without moving time (a timeline's
  /// evaluation applies at once).
  void ApplyHolds();
  /// The pose of `hold` from its cameras' current states.
  static CameraState PoseOf(const CameraHold& hold);

  void OnCreate() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  friend class VirtualCamera;
  void NoteEnabled(VirtualCamera& camera);

  struct HeldBy {
    Handle<const Object> Owner;  // a destroyed owner's hold is dropped
    CameraHold Hold;
  };
  void Show(const CameraState& pose);
  void PruneHolds();

  std::vector<Handle<VirtualCamera>> cameras;  // every camera seen enabled, pruned when destroyed
  std::vector<HeldBy> holds;                   // oldest first
  Handle<VirtualCamera> active;
  CameraState output, blendFrom;
  bool hasOutput = false;
  bool wasHeld = false;
  float blendElapsed = 0, blendDuration = 0;  // seconds
  long long enableCounter = 0;
};
