// 3D physics: rigid bodies, colliders, contact and trigger-entry reports, overlap and ray queries.
// The application owns one PhysicsWorld per scene; it runs at EFrameStage::PHYSICS, once per fixed
// step (0.02 s) after every behaviour's FixedUpdate: one simulation step, then that step's reports.
// Game code reaches it with scene.TryService<PhysicsWorld>(). The simulation (Bullet) stays behind
// this header.
//
// Index:  ECombineMode, PhysicsMaterial - surface response;  Collider and its three shapes;
//         EForceMode, ERigidbodyConstraints, Rigidbody;  ContactReport, TriggerReport, RaycastHit;
//         PhysicsSettings, PhysicsWorld.
//
// The rules game code relies on:
// - A Collider without an enabled Rigidbody on its object or an ancestor is static. Solid colliders
// on
//   a Rigidbody's object and on its descendants (down to the next Rigidbody) form one compound body
//   whose centre of mass is the Rigidbody object's origin; trigger colliders there move with it.
//   One collider on the body's own object with no centre offset (a ball) is the body's exact shape;
//   a compound's inertia is its bounding box's, and its children may sink up to 4 mm now and then.
// - Components are picked up at the next physics step (or the next query): a collider counts while
// it
//   is enabled and its object is active. Destroyed objects leave the world at the next step. Moving
//   a collider under another Rigidbody by re-parenting counts once the collider is re-enabled.
// - Each step, transforms moved by game code teleport their colliders and bodies (velocity is
// kept);
//   then dynamic bodies write their world position and rotation back to their transforms. A scaled
//   object scales its colliders (rebuilt when the scale changes).
// - A contact is reported once, in the step in which two colliders begin touching (within 0.01
//   units, or pushed apart by the solver), to the behaviours of BOTH objects (and of the Rigidbody
//   object of a compound child). A pair apart for a single step and touching again is the same
//   contact (resting jitter is not a bounce). Contacts of kinematic bodies are never reported (they
//   still push dynamic bodies); a kinematic body that turns dynamic while touching reports that
//   contact in its first dynamic step.
// - A trigger entry is reported once, in the step in which a collider begins to overlap a trigger,
//   to both sides, also when the entering body is kinematic (a ball carried along a path by game
//   code still enters goals). Static colliders never report to each other. There is no exit report.
// - Reports go to enabled behaviours of active objects not queued for destruction, after the step;
//   a receiver may destroy, disable or query anything.
// - A kinematic body reports a zero velocity; forces on it are dropped.
// - A fast convex body is swept along each step's move, so it does not pass through thin surfaces
//   (a ball of radius 0.5 stays on a mesh dune at 100 units/s); compound bodies are not swept.
// - Same inputs, same results: one thread, no randomness, fixed order of everything.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/game_object.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
class BulletWorld;
struct ColliderRecord;
struct BodyRecord;
}  // namespace physics_detail

/// How two surfaces' values combine; when the two modes differ the later one in this list wins.
enum class ECombineMode { AVERAGE, MINIMUM, MULTIPLY, MAXIMUM };

/// The response of a collider's surface.
struct PhysicsMaterial {
  float Bounciness = 0;   // 0 (no bounce) .. 1 (keeps all normal speed); clamped to that range
  float Friction = 0.6f;  // Coulomb coefficient, 0 = ice; typical 0.4 .. 1
  ECombineMode BounceCombine = ECombineMode::AVERAGE;
  ECombineMode FrictionCombine = ECombineMode::AVERAGE;

  /// The combined value of two surfaces: the mode that comes later in ECombineMode is used.
  static float Combine(float a, ECombineMode modeA, float b, ECombineMode modeB);
};

/// A collision shape on a scene object, sized in the object's local units (the object's world scale
/// applies). Enable, disable or change it at any time; it takes effect at the next physics step.
class Collider : public Behaviour {
 public:
  ~Collider() override = default;

  /// A trigger lets everything through and reports entries instead of contacts.
  bool IsTrigger() const { return isTrigger; }
  void SetIsTrigger(bool trigger);
  const PhysicsMaterial& Material() const { return material; }
  void SetMaterial(const PhysicsMaterial& m);
  /// Offset of the shape from the object's origin, in the object's local units.
  Vector3 Centre() const { return centre; }
  void SetCentre(Vector3 c);

  /// The Rigidbody this collider moves with, as of the last physics step; nullptr when static.
  Rigidbody* AttachedRigidbody() const;

  // The engine's own steps: joining and leaving the world. Not for game code.
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 protected:
  explicit Collider(Vector3 c = {}) : centre(c) {}
  /// Any change of shape or kind: the world rebuilds this collider at its next step.
  void MarkChanged();

 private:
  friend class PhysicsWorld;
  friend class physics_detail::BulletWorld;
  bool isTrigger = false;
  PhysicsMaterial material;
  Vector3 centre;
  std::uint32_t changeCount = 0;
  physics_detail::ColliderRecord* record = nullptr;  // owned by the world while it simulates this
  bool pending = false;                              // queued for the world's next pick-up
};

class SphereCollider final : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f, Vector3 centre = {});
  /// Units; a sphere in a scaled object takes the largest scale component.
  float Radius() const { return radius; }
  void SetRadius(float r);

 private:
  float radius;
};

class BoxCollider final : public Collider {
 public:
  explicit BoxCollider(Vector3 size = Vector3::One(), Vector3 centre = {});
  /// Full edge lengths along the object's local axes, units.
  Vector3 Size() const { return size; }
  void SetSize(Vector3 s);

 private:
  Vector3 size;
};

/// Triangles for a MeshCollider, never changed once made: colliders that share one (the copies
/// of a road segment) share its physics shape too, so its tree of triangles is built once.
struct CollisionMesh {
  std::vector<Vector3> Vertices;
  std::vector<std::uint32_t> Indices;  // three per triangle
};

/// A shape from a triangle list. Convex: the convex hull of the vertices (needed on a Rigidbody,
/// where a concave mesh falls back to its hull with a warning). Otherwise a static triangle mesh.
/// Bad data (indices out of range, a count not a multiple of 3) logs once; bad triangles are
/// dropped.
class MeshCollider final : public Collider {
 public:
  MeshCollider() : mesh(std::make_shared<CollisionMesh>()) {}
  MeshCollider(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices,
               bool convex = false);
  explicit MeshCollider(std::shared_ptr<const CollisionMesh> mesh, bool convex = false);
  void SetMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices);
  void SetMesh(std::shared_ptr<const CollisionMesh> mesh);
  const std::vector<Vector3>& Vertices() const { return mesh->Vertices; }
  const std::vector<std::uint32_t>& Indices() const { return mesh->Indices; }
  const std::shared_ptr<const CollisionMesh>& Triangles() const { return mesh; }
  bool Convex() const { return convex; }
  void SetConvex(bool c);

 private:
  std::shared_ptr<const CollisionMesh> mesh;  // never null
  bool convex = false;
};

/// How AddForce changes a body's velocity (m = mass in kg, dt = the step's duration in s).
enum class EForceMode {
  FORCE,            // newtons applied for one step: velocity changes by force x dt / m
  IMPULSE,          // newton-seconds at once: velocity changes by force / m
  VELOCITY_CHANGE,  // units/s added directly, whatever the mass
  ACCELERATION,     // units/s^2 applied for one step: velocity changes by force x dt
};

/// Axes a body may not move along or turn about (world axes). Combine with |.
enum class ERigidbodyConstraints : std::uint32_t {
  NONE = 0,
  FREEZE_POSITION_X = 1,
  FREEZE_POSITION_Y = 2,
  FREEZE_POSITION_Z = 4,
  FREEZE_ROTATION_X = 8,
  FREEZE_ROTATION_Y = 16,
  FREEZE_ROTATION_Z = 32,
  FREEZE_POSITION = 7,
  FREEZE_ROTATION = 56,
  FREEZE_ALL = 63,
};
constexpr ERigidbodyConstraints operator|(ERigidbodyConstraints a, ERigidbodyConstraints b) {
  return static_cast<ERigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                            static_cast<std::uint32_t>(b));
}
constexpr bool HasAll(ERigidbodyConstraints set, ERigidbodyConstraints flags) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flags)) ==
         static_cast<std::uint32_t>(flags);
}

/// Makes its object (and the colliders on it and its descendants) a moving body. Dynamic bodies are
/// moved by the simulation; kinematic ones follow their transform (or MovePosition) and push
/// dynamic ones. Values set here reach the simulation at the next physics step.
class Rigidbody final : public Behaviour {
 public:
  Rigidbody() = default;

  bool IsKinematic() const { return isKinematic; }
  /// Turning kinematic clears the velocity; turning dynamic starts from rest unless a velocity was
  /// set while kinematic.
  void SetIsKinematic(bool kinematic);
  bool UseGravity() const { return useGravity; }
  void SetUseGravity(bool use);
  /// kg, > 0 (bad values log once and keep the old one). Typical football: 0.45.
  float Mass() const { return mass; }
  void SetMass(float kg);
  /// 1/s: with no other force the speed decays as exp(-Drag x t). 0 = none.
  float Drag() const { return drag; }
  void SetDrag(float perSecond);
  /// 1/s, the same for the spin. Default 0.05, which lets a rolling ball slow down slowly.
  float AngularDrag() const { return angularDrag; }
  void SetAngularDrag(float perSecond);
  ERigidbodyConstraints Constraints() const { return constraints; }
  void SetConstraints(ERigidbodyConstraints c);

  /// Units/s, world space, as of the last physics step (zero while kinematic).
  Vector3 Velocity() const { return isKinematic ? Vector3::Zero() : velocity; }
  void SetVelocity(Vector3 v);
  /// Degrees/s about each world axis (zero while kinematic).
  Vector3 AngularVelocity() const { return isKinematic ? Vector3::Zero() : angularVelocity; }
  void SetAngularVelocity(Vector3 degreesPerSecond);

  /// Accumulates until the next physics step, which applies it once (see EForceMode). Dropped when
  /// the body is kinematic at that step.
  void AddForce(Vector3 force, EForceMode mode = EForceMode::FORCE);
  /// A kinematic body travels to this world pose during the next step, pushing dynamic bodies on
  /// its way (a plain transform change teleports instead). On a dynamic body it teleports.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  /// A sleeping body is not simulated until something wakes it (a force, a velocity, a teleport, a
  /// contact). Bodies fall asleep by themselves after 2 s below 0.05 units/s.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const { return sleeping; }

  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 private:
  friend class PhysicsWorld;
  friend class physics_detail::BulletWorld;
  void MarkChanged();

  bool isKinematic = false;
  bool useGravity = true;
  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  ERigidbodyConstraints constraints = ERigidbodyConstraints::NONE;
  Vector3 velocity;
  Vector3 angularVelocity;  // degrees/s
  bool velocityWritten = false;
  bool angularVelocityWritten = false;
  Vector3 velocityChange;      // units/s, independent of the step (IMPULSE, VELOCITY_CHANGE)
  Vector3 stepVelocityChange;  // units/s per second of step (FORCE, ACCELERATION)
  Vector3 movePosition;
  Quaternion moveRotation;
  bool movePositionPending = false;
  bool moveRotationPending = false;
  bool sleepRequested = false;
  bool wakeRequested = false;
  bool sleeping = false;
  std::uint32_t changeCount = 0;
  physics_detail::BodyRecord* record = nullptr;
  bool pending = false;
};

/// A contact that began in the last physics step, as seen from one of the two colliders.
struct ContactReport {
  Handle<Collider> ThisCollider;
  Handle<Collider> OtherCollider;
  Handle<GameObject> OtherObject;    // the other collider's object
  Handle<Rigidbody> OtherRigidbody;  // null when the other collider is static
  int OtherLayer = 0;                // OtherObject's layer index (Scene::NameToLayer)
  Vector3 Point;                     // world position of the deepest contact point
  Vector3 Normal;                    // unit, pointing from the other collider towards this one
  Vector3 RelativeVelocity;  // this body's velocity minus the other's before the step, units/s
};

/// A trigger overlap that began in the last physics step, as seen from one of the two colliders.
struct TriggerReport {
  Handle<Collider> ThisCollider;
  Handle<Collider> OtherCollider;
  Handle<GameObject> OtherObject;
  int OtherLayer = 0;
};

struct RaycastHit {
  Collider* HitCollider = nullptr;
  Vector3 Point;       // world
  Vector3 Normal;      // unit, the surface's outward normal
  float Distance = 0;  // units from the ray's origin
};

/// Bit i selects layer i.
using LayerMask = std::uint32_t;

struct PhysicsSettings {
  Vector3 Gravity{0, -9.81f, 0};  // units/s^2
  int SolverIterations = 10;      // per step; more makes stacks stiffer and costs more
};

/// The simulation of one scene. Construct it with the scene (after the scene, so it goes first);
/// it registers itself as the scene's PHYSICS stage and service and picks up every collider and
/// body already there. Not copyable. Budget (bench/physics_bench, Debian's Bullet 3.24, one core):
/// a steady step allocates nothing (a step that hands out reports lists their receivers on the
/// heap); one step of a ball on a ground box costs about 1-2 us, with a dozen mesh dunes
/// about 1.5-2 us; every further static collider adds about 20 ns to each step (its transform is
/// polled for moves).
class PhysicsWorld final : public FrameStage {
 public:
  static constexpr LayerMask AllLayers = 0xffffffffu;

  explicit PhysicsWorld(Scene& scene, PhysicsSettings settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static constexpr const char* MissingServiceHint =
      "construct a PhysicsWorld for the scene (app/game_world.cpp does)";

  Vector3 Gravity() const;
  void SetGravity(Vector3 unitsPerSecondSquared);

  /// One fixed step of `deltaTime` seconds and its reports (the scene calls this).
  void RunStage(Scene& scene, float deltaTime) override;

  /// Every enabled collider (triggers included) that overlaps the sphere, on the layers in `mask`;
  /// each collider once. Sees colliders added or moved since the last step.
  std::vector<Collider*> OverlapSphere(Vector3 centre, float radius, LayerMask mask = AllLayers);
  /// The nearest solid collider on `mask` hit by the ray within maxDistance units (triggers are
  /// passed through); false when nothing is hit. `direction` need not be unit length.
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
               LayerMask mask = AllLayers);

  /// Colliders and bodies in the simulation as of the last step or query.
  int ColliderCount() const;
  int BodyCount() const;
  std::int64_t StepCount() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  void Changed(Collider& collider);
  void Changed(Rigidbody& body);

  Scene& scene;
  std::unique_ptr<physics_detail::BulletWorld> impl;
};
