// The Bullet side of PhysicsWorld: the records that tie colliders and bodies to Bullet objects, and
// the world that picks components up, steps Bullet once per fixed step and turns its contact
// manifolds into begin-contact and trigger-entry reports. Owned by PhysicsWorld; main thread only.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics.h"

namespace physics_detail {

enum class EMotion { STATIC, KINEMATIC, DYNAMIC };

/// What a Bullet object's user index says its user pointer is.
enum EObjectKind : int { COLLIDER_OBJECT = 1, BODY_OBJECT = 2 };

/// One collider in the simulation. Static colliders and the triggers of bodies own a Bullet object;
/// the solid colliders of a body are children of the body's shape.
struct ColliderRecord {
  Handle<Collider> handle;
  Collider* collider = nullptr;   // valid while `handle` is (checked at every pick-up)
  std::uint32_t id = 0;           // unique for the world's life: pairs are keyed by it
  std::uint32_t builtChange = 0;  // the collider's change count the shape was built from
  Vector3 builtScale;             // world scale the shape was built for
  bool builtForBody = false;      // concave meshes become hulls on bodies
  bool dirty = false;             // queued for the next pick-up
  bool queued = false;            // in this pick-up's re-attach list
  bool trigger = false;
  PhysicsMaterial material;
  BodyRecord* body = nullptr;  // null: static
  int childIndex = -1;         // in the body's compound
  Vector3 localPosition;       // pose relative to the body (solid children of a compound)
  Quaternion localRotation;
  std::shared_ptr<btCollisionShape> shape;  // shared by colliders of one CollisionMesh and scale
  std::shared_ptr<btTriangleMesh> mesh;     // the triangles of a concave shape
  std::unique_ptr<btRigidBody> object;      // static colliders and body triggers
  Vector3 position;                         // object pose last pushed (transform read-back)
  std::uint64_t chainChanges = ~0ull;       // its transform's ChainChanges when last read
  Quaternion rotation;
  std::size_t slot = 0;  // index in BulletWorld::colliders
};

/// One Rigidbody in the simulation: a Bullet body whose shape is its one solid collider's shape,
/// a compound of its solid colliders, or empty.
struct BodyRecord {
  Handle<Rigidbody> handle;
  Rigidbody* rigidbody = nullptr;
  std::uint32_t id = 0;
  std::uint32_t appliedChange = 0;
  bool dirty = false;
  bool rebuild = true;  // membership or a child's shape changed
  bool inWorld = false;
  EMotion motion = EMotion::DYNAMIC;
  std::vector<ColliderRecord*> solids;  // compound child order
  std::vector<ColliderRecord*> triggers;
  std::unique_ptr<btRigidBody> object;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  Vector3 position;  // transform read-back: a different value is a teleport
  Quaternion rotation;
  Vector3 velocityBefore;  // units/s at the start of the step, for contact reports
  float sweepExtent = 0;   // units: a convex body moving more than half this in a step is swept
  bool moved = false;      // MovePosition target to write back after the step
  Vector3 moveTargetPosition;
  Quaternion moveTargetRotation;
  std::size_t slot = 0;
};

class BulletWorld;

/// Decides which broadphase pairs Bullet looks at (see the rules in platform/physics.h).
class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

/// Bullet's world with one hook: combine the two colliders' materials into every contact point just
/// before the solver reads them (Bullet itself would multiply restitutions).
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(BulletWorld& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                btConstraintSolver* solver, btCollisionConfiguration* configuration)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), owner(owner) {}

 protected:
  void solveConstraints(btContactSolverInfo& solverInfo) override;

 private:
  BulletWorld& owner;
};

class BulletWorld {
 public:
  explicit BulletWorld(const PhysicsSettings& settings);
  ~BulletWorld();
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  void ColliderChanged(Collider& collider);
  void BodyChanged(Rigidbody& body);

  void Step(float dt);
  /// Pick-up and pose sync without stepping: what queries need to see this frame's scene.
  void SyncScene();
  void CombineMaterials();

  std::vector<Collider*> OverlapSphere(Vector3 centre, float radius, LayerMask mask);
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
               LayerMask mask);

  Vector3 Gravity() const { return gravity; }
  void SetGravity(Vector3 g);
  int ColliderCount() const { return static_cast<int>(colliders.size()); }
  int BodyCount() const { return static_cast<int>(bodies.size()); }
  std::int64_t StepCount() const { return steps; }

  /// The collider a Bullet object stands for; `index` picks a compound's child.
  static ColliderRecord* Resolve(const btCollisionObject* object, int index);

 private:
  struct TouchingPair {
    std::uint64_t key;
    ColliderRecord* a;  // the lower id
    ColliderRecord* b;
    Vector3 point;
    Vector3 normalOnA;  // from b towards a
    bool trigger;
  };
  struct Delivery {
    Handle<GameObject> target;
    bool trigger;
    ContactReport contact;
    TriggerReport triggerReport;
  };

  // Pick-up.
  void PickUp();
  ColliderRecord& AddCollider(Collider& collider);
  void RemoveCollider(ColliderRecord& record);
  BodyRecord& AddBody(Rigidbody& rigidbody);
  void RemoveBody(BodyRecord& body);
  void QueueReattach(ColliderRecord& record);
  void Reattach(ColliderRecord& record);
  void Detach(ColliderRecord& record);
  BodyRecord* FindOwner(const Collider& collider) const;
  bool BuildShape(ColliderRecord& record, Vector3 scale, bool forBody);
  void RebuildBody(BodyRecord& body);
  void ApplyConfig(BodyRecord& body);
  void AddToWorld(BodyRecord& body);
  void RemoveFromWorld(BodyRecord& body);
  void Retire(ColliderRecord& record);

  // Per step.
  void SyncStatics();
  void SyncBodies();
  void ApplyVelocities(float dt);
  void SweepFastBodies(float dt);
  void WriteBack();
  void CollectReports();
  void Deliver(ColliderRecord& self, ColliderRecord& other, Vector3 point, Vector3 normal,
               bool trigger);
  void Dispatch();

  static constexpr int ManifoldPoolSize = 64;  // contact manifolds kept ready (and algorithms)
  Vector3 gravity;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  PairFilter filter;
  std::unique_ptr<DynamicsWorld> world;

  std::vector<std::unique_ptr<ColliderRecord>> colliders;
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  std::vector<Handle<Collider>> pendingColliders;
  std::vector<Handle<Rigidbody>> pendingBodies;
  std::vector<ColliderRecord*> dirtyColliders;
  std::vector<BodyRecord*> dirtyBodies;
  std::vector<ColliderRecord*> reattach;
  std::vector<std::shared_ptr<btCollisionShape>> retiredShapes;  // freed once bodies are rebuilt
  std::vector<std::shared_ptr<btTriangleMesh>> retiredMeshes;
  /// The triangle-mesh shapes built so far, for the static colliders of one CollisionMesh at one
  /// scale; dropped when no collider uses them any more.
  struct SharedTriangles {
    std::shared_ptr<const CollisionMesh> source;
    Vector3 scale;
    std::shared_ptr<btCollisionShape> shape;
    std::shared_ptr<btTriangleMesh> mesh;
  };
  std::vector<SharedTriangles> sharedTriangles;
  std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;
  bool anyDirty = false;

  std::vector<TouchingPair> touching;
  struct TouchedKey {
    std::uint64_t key;
    int missedSteps;  // steps since the pair last touched
  };
  std::vector<TouchedKey> previousKeys;  // sorted by key
  std::vector<TouchedKey> currentKeys;
  std::vector<Delivery> deliveries;
  std::vector<Behaviour*> receivers;
  std::vector<Handle<Behaviour>> receiverHandles;
  bool dispatching = false;

  btSphereShape queryShape{1};
  btCollisionObject queryObject;
  std::uint32_t nextId = 1;
  std::int64_t steps = 0;
};

}  // namespace physics_detail
