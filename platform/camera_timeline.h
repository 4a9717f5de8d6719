// Camera blend timelines: an authored move of the camera brain to a virtual camera over a length
// of game time with an easing curve, optionally bending through a middle camera. While it plays,
// and after its end (it holds the last pose), the timeline holds the brain's output; Stop lets go.
// A behaviour on a scene object; it advances in its frame step (step 3) and the brain applies the
// pose after the frame (step 6). Content code makes the timelines; the camera rig plays them.
//
//   timeline.SetTime(0);
//   timeline.Evaluate();  // the first pose is on screen at once
//   timeline.Play();
#pragma once

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/tween.h"
#include "platform/virtual_camera.h"

class CameraTimeline : public Behaviour {
 public:
  /// The camera the move starts from (authored). The move itself starts from the pose on screen
  /// when the timeline takes hold, so a move that interrupts another never jumps.
  Handle<VirtualCamera> From;
  Handle<VirtualCamera> To;   // where the move ends
  Handle<VirtualCamera> Via;  // optional: the path passes this camera's position half-way
  float Duration = 1;         // s of game time
  EEase Easing = EEase::IN_OUT_SINE;

  /// Ends playing and lets go of the brain; the time is kept.
  void Stop();
  /// Moves the time (clamped to 0..Duration) without applying it.
  void SetTime(float seconds);
  /// Applies the pose at the current time to the brain at once, taking hold of it.
  void Evaluate();
  /// Runs on from the current time; at the end it stops advancing and keeps holding.
  void Play();

  float Time() const { return time; }
  bool IsPlaying() const { return playing; }
  /// True while the timeline decides (or shares the decision of) the brain's output.
  bool IsHolding() const { return holding; }
  /// The eased share of the way at the current time (0..1).
  float Weight() const;

  void Update() override;
  void OnDisable() override { Stop(); }

 private:
  void Hold();
  float time = 0;
  bool playing = false;
  bool holding = false;
  CameraState start;
};
