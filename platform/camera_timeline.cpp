#include "platform/camera_timeline.h"

#include <algorithm>

#include "platform/scene.h"

void CameraTimeline::Stop() {
  playing = false;
  if (!holding) return;
  holding = false;
  if (CameraBrain* brain = scene().TryService<CameraBrain>()) brain->ReleaseHold(*this);
}

void CameraTimeline::SetTime(float seconds) { time = std::clamp(seconds, 0.0f, Duration); }

float CameraTimeline::Weight() const { return Duration > 0 ? Ease(Easing, time / Duration) : 1.0f; }

void CameraTimeline::Hold() {
  CameraBrain* brain = scene().TryService<CameraBrain>();
  if (!brain) return;
  if (!holding) {
    // Start from what is on screen: the From camera when the view has settled there, the pose
    // reached so far when this move interrupts another.
    if (brain->HasOutput()) {
      start = brain->Output();
    } else if (VirtualCamera* from = From.Get()) {
      from->UpdateState(0);
      start = from->State();
    }
    holding = true;
  }
  brain->SetHold(*this, CameraHold{start, To, Via, Weight()});
}

void CameraTimeline::Evaluate() {
  Hold();
  if (CameraBrain* brain = scene().TryService<CameraBrain>()) brain->ApplyHolds();
}

void CameraTimeline::Play() {
  playing = true;
  Hold();
}

void CameraTimeline::Update() {
  if (!playing) return;
  SetTime(time + scene().Time().DeltaTime);
  if (time >= Duration) playing = false;  // holds the last pose
  Hold();
}
