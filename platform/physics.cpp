// The backend-neutral half of physics: component setters, value checks and the material combine.
// Everything that touches the simulation lives in platform/bullet/.
#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"

namespace {

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns void so that a setter can warn and leave in one return statement, before it has stored
// anything.
void WarnBadValue(const Component& c, const char* what) {
  Debug::LogWarning(std::string("Physics: ") + what + " on " + c.Name() +
                    " ignored; the old value stays");
}

}  // namespace

float PhysicsMaterial::Combine(float a, ECombineMode modeA, float b, ECombineMode modeB) {
  // Relies on the declaration order of ECombineMode. AVERAGE against MULTIPLY picks MULTIPLY, so
  // 0.5 and 0.4 give 0.2 rather than 0.45.
  switch (std::max(modeA, modeB)) {
    case ECombineMode::AVERAGE:
      return (a + b) * 0.5f;
    case ECombineMode::MINIMUM:
      return std::min(a, b);
    case ECombineMode::MULTIPLY:
      return a * b;
    case ECombineMode::MAXIMUM:
      return std::max(a, b);
  }
  // Reached only by a value outside the listed modes, which is treated as AVERAGE.
  return (a + b) * 0.5f;
}

// --- Collider ----------------------------------------------------------------------------------

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger == trigger) return;
  isTrigger = trigger;
  MarkChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& m) {
  // Checked before anything is stored, because clamp would let NaN through. One bad number refuses
  // the whole material, combine modes included.
  if (!std::isfinite(m.Bounciness) || !std::isfinite(m.Friction))
    return WarnBadValue(*this, "A material that is not a number");
  material = m;
  material.Bounciness = std::clamp(m.Bounciness, 0.0f, 1.0f);
  material.Friction = std::max(m.Friction, 0.0f);
  // The world reads materials live at every step: nothing to rebuild.
}

void Collider::SetCentre(Vector3 c) {
  if (!IsFinite(c)) return WarnBadValue(*this, "A centre that is not a number");
  centre = c;
  MarkChanged();
}

// The count moves even when the scene has no PhysicsWorld; a world that exists is also told at
// once.
void Collider::MarkChanged() {
  ++changeCount;
  if (PhysicsWorld* world = scene().TryService<PhysicsWorld>()) world->Changed(*this);
}

// Joining, leaving and destruction take the same path as a change of shape, so the world hears of
// all of them through Changed.
void Collider::OnEnable() { MarkChanged(); }
void Collider::OnDisable() { MarkChanged(); }
void Collider::OnDestroy() { MarkChanged(); }

SphereCollider::SphereCollider(float r, Vector3 c)
    : Collider(IsFinite(c) ? c : Vector3::Zero()), radius(r > 0 && std::isfinite(r) ? r : 0.5f) {
  // A replaced radius differs from the argument: -1 became 0.5, and NaN compares unequal to
  // everything.
  if (radius != r || !IsFinite(c))
    Debug::LogWarning(
        "Physics: a sphere collider made with a bad radius or centre uses 0.5 and (0, 0, 0)");
}

void SphereCollider::SetRadius(float r) {
  // Written as !(r > 0) so that NaN, which fails every ordered comparison, is refused along with
  // zero and negatives.
  if (!(r > 0) || !std::isfinite(r)) return WarnBadValue(*this, "A radius that is not positive");
  radius = r;
  MarkChanged();
}

// One bad edge replaces the whole size: (2, 0, 2) becomes (1, 1, 1).
BoxCollider::BoxCollider(Vector3 s, Vector3 c)
    : Collider(IsFinite(c) ? c : Vector3::Zero()),
      size(IsFinite(s) && s.x > 0 && s.y > 0 && s.z > 0 ? s : Vector3::One()) {
  if (!(size == s) || !IsFinite(c))
    Debug::LogWarning(
        "Physics: a box collider made with a bad size or centre uses 1 x 1 x 1 and (0, 0, 0)");
}

void BoxCollider::SetSize(Vector3 s) {
  // The finite test is needed because NaN would pass all three <= comparisons unnoticed.
  if (!IsFinite(s) || s.x <= 0 || s.y <= 0 || s.z <= 0)
    return WarnBadValue(*this, "A box size that is not positive");
  size = s;
  MarkChanged();
}

MeshCollider::MeshCollider(std::vector<Vector3> v, std::vector<std::uint32_t> i, bool c)
    : mesh(std::make_shared<CollisionMesh>(CollisionMesh{std::move(v), std::move(i)})), convex(c) {}

// A null pointer becomes an empty mesh, since Vertices() and Indices() dereference it without a
// check.
MeshCollider::MeshCollider(std::shared_ptr<const CollisionMesh> m, bool c)
    : mesh(m ? std::move(m) : std::make_shared<CollisionMesh>()), convex(c) {}

void MeshCollider::SetMesh(std::vector<Vector3> v, std::vector<std::uint32_t> i) {
  // Makes a new mesh instead of editing the current one, which other colliders may share.
  SetMesh(std::make_shared<CollisionMesh>(CollisionMesh{std::move(v), std::move(i)}));
}

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> m) {
  mesh = m ? std::move(m) : std::make_shared<CollisionMesh>();
  MarkChanged();
}

void MeshCollider::SetConvex(bool c) {
  if (convex == c) return;
  convex = c;
  MarkChanged();
}

// --- Rigidbody ---------------------------------------------------------------------------------

void Rigidbody::MarkChanged() {
  ++changeCount;
  if (PhysicsWorld* world = scene().TryService<PhysicsWorld>()) world->Changed(*this);
}

void Rigidbody::OnEnable() { MarkChanged(); }
void Rigidbody::OnDisable() { MarkChanged(); }
void Rigidbody::OnDestroy() { MarkChanged(); }

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (isKinematic == kinematic) return;
  isKinematic = kinematic;
  if (kinematic) {
    // Clearing the flags as well drops a velocity written earlier but not yet picked up. One set
    // after this call raises its flag again and so survives until the body turns dynamic.
    velocity = angularVelocity = Vector3::Zero();
    velocityWritten = angularVelocityWritten = false;
  }
  MarkChanged();
}

void Rigidbody::SetUseGravity(bool use) {
  if (useGravity == use) return;
  useGravity = use;
  MarkChanged();
}

void Rigidbody::SetMass(float kg) {
  if (!(kg > 0) || !std::isfinite(kg)) return WarnBadValue(*this, "A mass that is not positive");
  mass = kg;
  MarkChanged();
}

void Rigidbody::SetDrag(float perSecond) {
  // Zero is allowed and means no drag; the negated test also refuses NaN.
  if (!(perSecond >= 0)) return WarnBadValue(*this, "A negative drag");
  drag = perSecond;
  MarkChanged();
}

void Rigidbody::SetAngularDrag(float perSecond) {
  if (!(perSecond >= 0)) return WarnBadValue(*this, "A negative angular drag");
  angularDrag = perSecond;
  MarkChanged();
}

void Rigidbody::SetConstraints(ERigidbodyConstraints c) {
  constraints = c;
  MarkChanged();
}

void Rigidbody::SetVelocity(Vector3 v) {
  if (!IsFinite(v)) return WarnBadValue(*this, "A velocity that is not a number");
  velocity = v;
  // The flag marks a value written by game code. MarkChanged is not called, so setting a velocity
  // does not count as a change to the body's setup.
  velocityWritten = true;
}

void Rigidbody::SetAngularVelocity(Vector3 degreesPerSecond) {
  if (!IsFinite(degreesPerSecond))
    return WarnBadValue(*this, "An angular velocity that is not a number");
  angularVelocity = degreesPerSecond;
  angularVelocityWritten = true;
}

// Sorts the push into two sums: one the step's duration still has to scale, one complete as it
// stands. With a mass of 2, a FORCE of 10 adds 5 to the first, worth 0.1 units/s over a 0.02 s
// step, while an IMPULSE of 10 adds the full 5 units/s to the second. The mass is read now, so a
// later SetMass does not rescale what has been added.
void Rigidbody::AddForce(Vector3 force, EForceMode mode) {
  if (!IsFinite(force)) return WarnBadValue(*this, "A force that is not a number");
  switch (mode) {
    case EForceMode::FORCE:
      stepVelocityChange += force / mass;
      break;
    case EForceMode::IMPULSE:
      velocityChange += force / mass;
      break;
    case EForceMode::VELOCITY_CHANGE:
      velocityChange += force;
      break;
    case EForceMode::ACCELERATION:
      stepVelocityChange += force;
      break;
  }
}

// Unlike forces, targets do not add up: a second call before the step replaces the first. Position
// and rotation have separate flags, so either can be moved alone.
void Rigidbody::MovePosition(Vector3 position) {
  if (!IsFinite(position)) return WarnBadValue(*this, "A position that is not a number");
  movePosition = position;
  movePositionPending = true;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  moveRotation = rotation;
  moveRotationPending = true;
}

// Sleep and WakeUp cancel each other's request, so the last call before the step counts.
// IsSleeping() does not change here, as only the request is recorded.
void Rigidbody::Sleep() {
  sleepRequested = true;
  wakeRequested = false;
}

void Rigidbody::WakeUp() {
  wakeRequested = true;
  sleepRequested = false;
}

// --- PhysicsWorld: the registry part -----------------------------------------------------------
