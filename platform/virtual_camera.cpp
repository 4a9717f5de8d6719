#include "platform/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/scene.h"

namespace {

/// ln(100): a damping of d seconds leaves 1 % of a gap after d seconds.
constexpr float LogResidual = 4.60517019f;

/// The share of a gap left after `deltaTime` with a damping of `seconds` (0: none left).
float Remaining(float seconds, float deltaTime) {
  if (seconds <= 0) return 0;
  return std::exp(-LogResidual * deltaTime / seconds);
}

float EaseInOut(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

// --- VirtualCamera -------------------------------------------------------------------------------

void VirtualCamera::OnEnable() {
  stateValid = false;  // a camera coming live starts on its target, not where it was left
  if (CameraBrain* brain = scene().TryService<CameraBrain>()) brain->NoteEnabled(*this);
}

void VirtualCamera::UpdateState(float deltaTime) {
  Transform& own = transform();
  const GameObject* follow = Follow.Get();
  const Vector3 target = follow ? follow->transform().Position() + FollowOffset : own.Position();
  if (!stateValid) {
    state.Position = target;
  } else {
    const float dt = std::max(deltaTime, 0.0f);
    const Vector3 gap = state.Position - target;
    state.Position =
        target + Vector3{gap.x * Remaining(XDamping, dt), gap.y * Remaining(YDamping, dt),
                         gap.z * Remaining(ZDamping, dt)};
  }
  state.Rotation = own.Rotation();
  if (const GameObject* look = LookAt.Get()) {
    const Vector3 direction = look->transform().Position() - state.Position;
    if (direction.SqrLength() > 1e-10f) state.Rotation = Quaternion::LookRotation(direction);
  }
  state.FieldOfView = FieldOfView;
  stateValid = true;
  // The camera's own transform shows the shot, so a camera that loses its targets stays put.
  if (follow) own.SetPosition(state.Position);
  own.SetRotation(state.Rotation);
}

// --- CameraBrain ---------------------------------------------------------------------------------

void CameraBrain::OnCreate() {
  scene().SetService<CameraBrain>(this);
  // Cameras enabled before the brain existed count as enabled in scene order.
  for (VirtualCamera* camera : scene().FindObjectsOfType<VirtualCamera>())
    if (camera->IsEnabled()) NoteEnabled(*camera);
}

void CameraBrain::OnDestroy() {
  if (scene().TryService<CameraBrain>() == this) scene().SetService<CameraBrain>(nullptr);
}

void CameraBrain::NoteEnabled(VirtualCamera& camera) {
  camera.enableOrder = ++enableCounter;
  for (const Handle<VirtualCamera>& known : cameras)
    if (known.Get() == &camera) return;
  cameras.emplace_back(&camera);
}

float CameraBrain::BlendProgress() const {
  return IsBlending() ? EaseInOut(blendElapsed / blendDuration) : 1.0f;
}

void CameraBrain::LateUpdate() { Advance(scene().Time().DeltaTime); }

void CameraBrain::PruneHolds() {
  std::erase_if(holds, [](const HeldBy& h) { return !h.Owner || !h.Hold.To; });
}

void CameraBrain::SetHold(const Object& owner, const CameraHold& hold) {
  PruneHolds();
  for (HeldBy& held : holds)
    if (held.Owner.Get() == &owner) {
      held.Hold = hold;
      return;
    }
  holds.push_back({Handle<const Object>(&owner), hold});
}

void CameraBrain::ReleaseHold(const Object& owner) {
  std::erase_if(holds, [&](const HeldBy& h) { return !h.Owner || h.Owner.Get() == &owner; });
}

CameraState CameraBrain::PoseOf(const CameraHold& hold) {
  const VirtualCamera* to = hold.To.Get();
  if (!to) return hold.Start;
  const CameraState& end = to->State();
  const float w = std::clamp(hold.Weight, 0.0f, 1.0f);
  CameraState pose;
  if (const VirtualCamera* via = hold.Via.Get()) {
    // A quadratic curve that passes through the middle camera half-way; the view turns to the
    // middle camera's in the first half and on to the end's in the second, so a swing round the
    // footballer never flips the long way.
    const Vector3 p0 = hold.Start.Position, p2 = end.Position;
    const Vector3 control = via->State().Position * 2 - (p0 + p2) * 0.5f;
    const float u = 1 - w;
    pose.Position = p0 * (u * u) + control * (2 * u * w) + p2 * (w * w);
    pose.Rotation = w < 0.5f ? Quaternion::Slerp(hold.Start.Rotation, via->State().Rotation, w * 2)
                             : Quaternion::Slerp(via->State().Rotation, end.Rotation, w * 2 - 1);
  } else {
    pose.Position = Vector3::Lerp(hold.Start.Position, end.Position, w);
    pose.Rotation = Quaternion::Slerp(hold.Start.Rotation, end.Rotation, w);
  }
  pose.FieldOfView = hold.Start.FieldOfView + (end.FieldOfView - hold.Start.FieldOfView) * w;
  return pose;
}

void CameraBrain::ApplyHolds() {
  PruneHolds();
  if (holds.empty()) return;
  const CameraHold& top = holds.back().Hold;
  for (VirtualCamera* camera : {top.To.Get(), top.Via.Get()})
    if (camera && !camera->stateValid) camera->UpdateState(0);
  Show(PoseOf(top));
  wasHeld = true;
}

void CameraBrain::Show(const CameraState& pose) {
  output = pose;
  hasOutput = true;
  transform().SetPosition(output.Position);
  transform().SetRotation(output.Rotation);
  if (Camera* camera = GetComponent<Camera>()) camera->FieldOfView = output.FieldOfView;
}

void CameraBrain::Advance(float deltaTime) {
  const float dt = std::max(deltaTime, 0.0f);
  std::erase_if(cameras, [](const Handle<VirtualCamera>& h) { return !h; });
  PruneHolds();

  VirtualCamera* best = nullptr;
  for (const Handle<VirtualCamera>& h : cameras) {
    VirtualCamera* camera = h.Get();
    if (!camera->IsActiveAndEnabled()) continue;
    camera->UpdateState(dt);
    if (!best || camera->Priority > best->Priority ||
        (camera->Priority == best->Priority && camera->enableOrder > best->enableOrder))
      best = camera;
  }

  if (!holds.empty()) {
    // A held camera that is no candidate still moves with its targets.
    const CameraHold& top = holds.back().Hold;
    for (VirtualCamera* camera : {top.To.Get(), top.Via.Get()})
      if (camera && !camera->IsActiveAndEnabled()) camera->UpdateState(dt);
    active = best;
    Show(PoseOf(top));
    wasHeld = true;
    return;
  }

  if (!best) {
    active.Reset();
    return;  // nothing to show: the camera stays where it is
  }

  if (best != active.Get() || wasHeld) {
    const float blend = best->BlendIn >= 0 ? best->BlendIn : DefaultBlendTime;
    // Blend from what is on screen now (mid-blend too), so a change of mind never jumps.
    blendFrom = output;
    blendElapsed = 0;
    blendDuration = hasOutput ? std::max(blend, 0.0f) : 0.0f;  // the very first shot is a cut
    active = best;
    wasHeld = false;
  } else if (IsBlending()) {
    blendElapsed += dt;
  }

  const CameraState& to = best->State();
  if (IsBlending()) {
    const float t = EaseInOut(blendElapsed / blendDuration);
    CameraState pose;
    pose.Position = Vector3::Lerp(blendFrom.Position, to.Position, t);
    pose.Rotation = Quaternion::Slerp(blendFrom.Rotation, to.Rotation, t);
    pose.FieldOfView = blendFrom.FieldOfView + (to.FieldOfView - blendFrom.FieldOfView) * t;
    Show(pose);
  } else {
    Show(to);
  }
}
