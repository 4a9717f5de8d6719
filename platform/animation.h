// Animation controllers: a small state machine of procedural pose clips that poses the named limb
// pivots of a rig (the footballer's "Torso", "Head", "LeftArm", ...), driven by named triggers and
// boolean parameters. Content code builds the states (content/poses.h); game code sets triggers and
// bools. The controller is a behaviour on the rig's root and poses it in its frame step (step 3),
// in scaled game time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

class AnimationController;
class GameObject;

/// One frame's pose of a rig: per pivot a rotation and a position offset, both relative to the
/// pivot's rest pose (its local rotation and position when the controller first met it). A pivot a
/// clip does not set stays at rest. Pivots are looked up by object name among the rig's
/// descendants; a name that is not there is warned about once and ignored.
class Pose {
 public:
  /// Turns `pivot` by `rotation` from its rest rotation (in the parent's space, applied after
  /// rest).
  void Rotate(std::string_view pivot, Quaternion rotation);
  /// As Rotate, with Euler angles in degrees (z, then x, then y, as Quaternion::Euler).
  void Euler(std::string_view pivot, float xDegrees, float yDegrees, float zDegrees) {
    Rotate(pivot, Quaternion::Euler(xDegrees, yDegrees, zDegrees));
  }
  /// Moves `pivot` by `offset` (units, in the parent's space) from its rest position.
  void Move(std::string_view pivot, Vector3 offset);

  /// What the pose holds for `pivot` (rest values when unset or unknown).
  Quaternion RotationOf(std::string_view pivot) const;
  Vector3 OffsetOf(std::string_view pivot) const;

  struct Channel {
    Quaternion Rotation;  // relative to rest
    Vector3 Offset;       // units, relative to rest
  };

 private:
  friend class AnimationController;
  void Reset();  // every channel back to rest, keeping the size

  AnimationController* owner = nullptr;
  std::vector<Channel> channels;  // one per pivot the controller knows, in its order
};

/// A procedural clip: writes the pose at `timeInState` seconds into the state (looping states get
/// the time wrapped into 0..Duration). Must only write the pose; it runs every frame.
using PoseClip = std::function<void(Pose& pose, float timeInState)>;

/// A key of a keyframed clip: Euler angles (degrees) and offsets (units) of named pivots at Time
/// (s).
struct PoseKey {
  struct Pivot {
    std::string Name;
    Vector3 Euler;   // degrees, as Pose::Euler
    Vector3 Offset;  // units, as Pose::Move
  };
  float Time = 0;
  std::vector<Pivot> Pivots;  // pivots left out are at rest in this key
};

/// A clip through key poses (sorted by time here): between keys every pivot named in any key is
/// slerped (offsets lerped) with a smooth in-out ease; before the first key and after the last the
/// end keys hold. Allocates only here, never while playing.
PoseClip KeyframeClip(std::vector<PoseKey> keys);

/// A named state of the machine.
struct AnimationState {
  std::string Name;
  PoseClip Clip;       // null: the rest pose
  float Duration = 1;  // seconds; a looping state's period
  bool Loop = false;
  /// Where a non-looping state goes when its time reaches Duration; empty: it holds its last frame.
  std::string NextState;
  float ExitCrossFade = 0.15f;  // seconds of cross-fade into NextState
};

/// A move between states. From empty means from any state (never into the state that is already
/// current). With a Trigger the transition needs it pending and consumes it; with a Bool it needs
/// that parameter equal to BoolValue; with both it needs both; with neither it is never taken.
struct AnimationTransition {
  std::string From;
  std::string To;
  std::string Trigger;
  std::string Bool;
  bool BoolValue = true;
  float CrossFade = 0.15f;  // seconds; 0 cuts
};

/// The state machine and its parameters. Build it (AddState, AddTransition) before the first frame.
///
/// - Each frame step: the pending transitions are checked in the order they were added (the first
///   whose conditions hold is taken, one per frame), then a non-looping state that reached its
///   end goes to its NextState, then the current state's clip is evaluated and, during a
///   cross-fade, slerped from the pose shown when the transition began. A transition taken during
///   a cross-fade starts a new one from the pose on show, so a pose never jumps.
/// - Triggers stay pending until a transition consumes them or ResetTrigger clears them (as one
///   flag per name: setting a pending trigger again changes nothing). So a reaction asked for while
///   another plays follows when the machine is back in a state that takes it.
/// - Deactivating the object (or disabling the controller) clears pending triggers; when it is
///   active again it starts over in the default state, at rest. Bools keep their values.
class AnimationController : public Behaviour {
 public:
  AnimationController() = default;

  /// Adds a state; the first one added is the default state. Names must be unique.
  AnimationState& AddState(std::string name, PoseClip clip, float duration, bool loop = false);
  void AddTransition(AnimationTransition transition);
  /// Shorthands: on `trigger` from `from` (empty: any state) to `to`; when `parameter` == value.
  void AddTriggerTransition(std::string from, std::string to, std::string trigger,
                            float crossFade = 0.15f);
  void AddBoolTransition(std::string from, std::string to, std::string parameter, bool value,
                         float crossFade = 0.15f);
  /// The state entered at start and after reactivation; the first state added unless changed.
  void SetDefaultState(std::string_view name);
  bool HasState(std::string_view name) const { return FindState(name) >= 0; }

  /// Marks `name` pending; counted in TriggerCount whether or not any transition uses it.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerPending(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  /// False for a parameter never set.
  bool GetBool(std::string_view name) const;

  /// The state on show ("" before the controller has any state).
  const std::string& CurrentState() const;
  /// Seconds since the current state was entered (not wrapped for looping states).
  float TimeInState() const { return timeInState; }
  bool IsBlending() const { return blendDuration > 0 && blendTime < blendDuration; }
  /// Times SetTrigger(name) was called since construction.
  int TriggerCount(std::string_view name) const;
  /// Times the machine entered the state `name` (the default state counts at start).
  int EnterCount(std::string_view name) const;

  /// Evaluates `deltaTime` seconds at once; the frame step calls it with the scaled frame delta.
  /// Public so tools and tests can pose a rig without running a scene frame.
  void Advance(float deltaTime);

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  friend class Pose;
  struct Pivot {
    std::string Name;
    Handle<GameObject> Object;  // null: not found on the rig (warned once) or destroyed
    Quaternion RestRotation;
    Vector3 RestPosition;
  };

  int FindState(std::string_view name) const;
  /// Index of the pivot `name`, binding it (and capturing its rest pose) on first use; -1 if none.
  int PivotIndex(std::string_view name);
  int FindPivot(std::string_view name) const;
  void Enter(int state, float crossFade);
  void TakeTransitions();
  void Apply();
  void Restart();

  std::vector<AnimationState> states;
  std::vector<AnimationTransition> transitions;
  std::vector<Pivot> pivots;
  std::map<std::string, bool, std::less<>> pendingTriggers;
  std::map<std::string, bool, std::less<>> bools;
  std::map<std::string, int, std::less<>> triggerCounts;
  std::map<std::string, int, std::less<>> enterCounts;
  Pose live, from, shown;  // the clip's pose, the pose a cross-fade starts from, what is applied
  int defaultState = 0;
  int current = -1;
  float timeInState = 0;
  float blendTime = 0, blendDuration = 0;  // seconds
  bool restartPending = false;  // set on disable: the next frame starts over in the default state
};
