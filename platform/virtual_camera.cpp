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
  if (CameraBrain* brain = CameraBrain::Of(scene())) brain->NoteEnabled(*this);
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

CameraBrain* CameraBrain::Of(const Scene& scene) { return scene.Service<CameraBrain>(); }

void CameraBrain::OnCreate() {
  scene().SetService<CameraBrain>(this);
  // Cameras enabled before the brain existed count as enabled in scene order.
  for (VirtualCamera* camera : scene().FindObjectsOfType<VirtualCamera>())
    if (camera->IsEnabled()) NoteEnabled(*camera);
}

void CameraBrain::OnDestroy() {
  if (Of(scene()) == this) scene().SetService<CameraBrain>(nullptr);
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

void CameraBrain::Advance(float deltaTime) {
  const float dt = std::max(deltaTime, 0.0f);
  std::erase_if(cameras, [](const Handle<VirtualCamera>& h) { return !h; });

  VirtualCamera* best = nullptr;
  for (const Handle<VirtualCamera>& h : cameras) {
    VirtualCamera* camera = h.Get();
    if (!camera->IsActiveAndEnabled()) continue;
    camera->UpdateState(dt);
    if (!best || camera->Priority > best->Priority ||
        (camera->Priority == best->Priority && camera->enableOrder > best->enableOrder))
      best = camera;
  }
  if (!best) {
    active.Reset();
    return;  // nothing to show: the camera stays where it is
  }

  if (best != active.Get()) {
    const float blend = best->BlendIn >= 0 ? best->BlendIn : DefaultBlendTime;
    // Blend from what is on screen now (mid-blend too), so a change of mind never jumps.
    blendFrom = output;
    blendElapsed = 0;
    blendDuration = hasOutput ? std::max(blend, 0.0f) : 0.0f;  // the very first shot is a cut
    active = best;
  } else if (IsBlending()) {
    blendElapsed += dt;
  }

  const CameraState& to = best->State();
  if (IsBlending()) {
    const float t = EaseInOut(blendElapsed / blendDuration);
    output.Position = Vector3::Lerp(blendFrom.Position, to.Position, t);
    output.Rotation = Quaternion::Slerp(blendFrom.Rotation, to.Rotation, t);
    output.FieldOfView = blendFrom.FieldOfView + (to.FieldOfView - blendFrom.FieldOfView) * t;
  } else {
    output = to;
  }
  hasOutput = true;

  transform().SetPosition(output.Position);
  transform().SetRotation(output.Rotation);
  if (Camera* camera = GetComponent<Camera>()) camera->FieldOfView = output.FieldOfView;
}
