// PhysicsWorld over Bullet: pick-up of components, one Bullet step per fixed step, write-back and
// the begin-contact / trigger-entry reports. See platform/physics.h for the rules and
// platform/bullet/bullet_world.h for the records.
#include "platform/bullet/bullet_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "platform/log.h"

namespace physics_detail {
namespace {

// Two colliders touch when their closest points are this near (units), or when the solver pushes
// them apart: Bullet keeps points a little apart from a resting body, so a touch allows for that
// gap.
constexpr float TouchDistance = 0.01f;
// Bodies fall asleep after 2 s below these speeds (units/s and rad/s): low enough that a ball
// rolling to a stop is not frozen early.
// Steps a touching pair may be apart and still be the same contact when it touches again.
constexpr int GraceSteps = 1;
constexpr float SleepLinearSpeed = 0.05f;
constexpr float SleepAngularSpeed = 0.05f;
constexpr float HullMargin = 0.01f;     // units a convex hull is rounded out by
constexpr float MinimumExtent = 1e-4f;  // units; a scale of 0 would make a degenerate shape

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

Vector3 AbsScale(Vector3 s) {
  return {std::max(std::fabs(s.x), MinimumExtent), std::max(std::fabs(s.y), MinimumExtent),
          std::max(std::fabs(s.z), MinimumExtent)};
}

float Flag(ERigidbodyConstraints set, ERigidbodyConstraints flag) {
  return HasAll(set, flag) ? 0.0f : 1.0f;
}

/// The Bullet transform of a collider's shape: its object's pose moved by the scaled centre.
btTransform ShapeTransform(Vector3 position, Quaternion rotation, Vector3 centre, Vector3 scale) {
  return btTransform(ToBt(rotation), ToBt(position + rotation * Vector3::Scale(centre, scale)));
}

/// Where a compound child's shape sits in its body's frame, from the local transforms between them,
/// so the body's own motion never changes it (units of the world, the body's rotation removed).
void RelativePose(const Collider& collider, Vector3 scale, const Transform& bodyTransform,
                  Vector3& position, Quaternion& rotation) {
  const Transform* t = &collider.transform();
  Vector3 p = Vector3::Scale(collider.Centre(), scale);  // world units, in the collider's frame
  Quaternion q = Quaternion::Identity();
  // Up the chain, each level's rotation turns the offset; scales below the body are in `scale`,
  // so only the positions need the scale of the levels above them.
  while (t != &bodyTransform && t->Parent()) {
    const Vector3 parentScale = AbsScale(t->Parent()->LossyScale());
    p = t->LocalRotation() * p + Vector3::Scale(t->LocalPosition(), parentScale);
    q = t->LocalRotation() * q;
    t = t->Parent();
  }
  position = p;
  rotation = q;
}

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) { return (std::uint64_t{a} << 32) | b; }

bool InMask(LayerMask mask, int layer) {
  return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

struct PairSide {
  bool trigger = false;
  EMotion motion = EMotion::STATIC;
  const BodyRecord* body = nullptr;
};

bool Describe(const btBroadphaseProxy* proxy, PairSide& side) {
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (!object) return false;
  switch (object->getUserIndex()) {
    case COLLIDER_OBJECT: {
      const auto* record = static_cast<const ColliderRecord*>(object->getUserPointer());
      side.trigger = record->trigger;
      side.body = record->body;
      side.motion = record->body ? record->body->motion : EMotion::STATIC;
      return true;
    }
    case BODY_OBJECT: {
      const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
      if (body->solids.empty()) return false;  // a body of triggers only: its triggers collide
      side.body = body;
      side.motion = body->motion;
      return true;
    }
    default:
      return false;  // the query sphere, or anything that is not ours
  }
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                         btBroadphaseProxy* proxy1) const {
  PairSide a, b;
  if (!Describe(proxy0, a) || !Describe(proxy1, b)) return false;
  if (a.body && a.body == b.body) return false;  // parts of one body
  // A trigger needs a body on one side; solid contacts need a dynamic body on one side.
  if (a.trigger || b.trigger) return a.motion != EMotion::STATIC || b.motion != EMotion::STATIC;
  return a.motion == EMotion::DYNAMIC || b.motion == EMotion::DYNAMIC;
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  owner.CombineMaterials();
  btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

// --- Construction ------------------------------------------------------------------------------

BulletWorld::BulletWorld(const PhysicsSettings& settings) : gravity(settings.Gravity) {
  // Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms (4.4 MB,
  // every page written at start-up) for worlds with thousands of touching pairs; a shot has a
  // handful (at most four at once in a whole flight). Past the pools Bullet allocates each one
  // on the heap, so small pools only cost a rare allocation.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = ManifoldPoolSize;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = ManifoldPoolSize;
  configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<DynamicsWorld>(*this, dispatcher.get(), broadphase.get(), solver.get(),
                                          configuration.get());
  world->getPairCache()->setOverlapFilterCallback(&filter);
  // Static colliders rarely move: their bounds are refreshed when they do, not every step.
  world->setForceUpdateAllAabbs(false);
  world->setGravity(ToBt(gravity));
  world->getSolverInfo().m_numIterations = std::max(1, settings.SolverIterations);
  queryObject.setCollisionShape(&queryShape);
  touching.reserve(64);
  previousKeys.reserve(64);
  currentKeys.reserve(64);
  deliveries.reserve(16);
}

BulletWorld::~BulletWorld() {
  for (auto& r : colliders)
    if (Collider* c = r->handle.Get()) c->record = nullptr;
  for (auto& h : pendingColliders)
    if (Collider* c = h.Get()) c->pending = false;
  for (auto& b : bodies)
    if (Rigidbody* rb = b->handle.Get()) rb->record = nullptr;
  for (auto& h : pendingBodies)
    if (Rigidbody* rb = h.Get()) rb->pending = false;
  // The world lets go of its objects before the records that own them go.
  world.reset();
}

void BulletWorld::ColliderChanged(Collider& collider) {
  anyDirty = true;
  if (ColliderRecord* r = collider.record) {
    if (!r->dirty) {
      r->dirty = true;
      dirtyColliders.push_back(r);
    }
  } else if (!collider.pending) {
    collider.pending = true;
    pendingColliders.emplace_back(&collider);
  }
}

void BulletWorld::BodyChanged(Rigidbody& body) {
  anyDirty = true;
  if (BodyRecord* b = body.record) {
    if (!b->dirty) {
      b->dirty = true;
      dirtyBodies.push_back(b);
    }
  } else if (!body.pending) {
    body.pending = true;
    pendingBodies.emplace_back(&body);
  }
}

void BulletWorld::SetGravity(Vector3 g) {
  gravity = g;
  world->setGravity(ToBt(g));
  for (auto& b : bodies) {
    if (b->motion != EMotion::DYNAMIC || !b->object) continue;
    b->object->setGravity(b->rigidbody->useGravity ? ToBt(g) : btVector3(0, 0, 0));
    b->object->activate(true);
  }
}

ColliderRecord* BulletWorld::Resolve(const btCollisionObject* object, int index) {
  if (!object) return nullptr;
  switch (object->getUserIndex()) {
    case COLLIDER_OBJECT:
      return static_cast<ColliderRecord*>(object->getUserPointer());
    case BODY_OBJECT: {
      auto* body = static_cast<BodyRecord*>(object->getUserPointer());
      if (body->solids.empty()) return nullptr;
      if (body->compound && index >= 0 && index < static_cast<int>(body->solids.size()))
        return body->solids[index];
      return body->solids.front();
    }
    default:
      return nullptr;
  }
}

// --- Pick-up -----------------------------------------------------------------------------------

void BulletWorld::PickUp() {
  if (!anyDirty) return;
  anyDirty = false;
  // 1. Colliders that left or changed. Records are freed only in this first stage, before any
  //    list below is filled, so no list ever holds a freed record.
  for (std::size_t i = 0; i < dirtyColliders.size(); ++i) {
    ColliderRecord& r = *dirtyColliders[i];
    r.dirty = false;
    Collider* c = r.handle.Get();
    if (!c || !c->IsActiveAndEnabled())
      RemoveCollider(r);
    else
      QueueReattach(r);
  }
  dirtyColliders.clear();
  // 2. Bodies that left; their colliders look for a new owner.
  for (std::size_t i = 0; i < dirtyBodies.size(); ++i) {
    BodyRecord& b = *dirtyBodies[i];
    b.dirty = false;
    Rigidbody* rb = b.handle.Get();
    if (!rb || !rb->IsActiveAndEnabled()) RemoveBody(b);
  }
  dirtyBodies.clear();
  // 3. New bodies take in the colliders below them.
  for (std::size_t i = 0; i < pendingBodies.size(); ++i) {
    Rigidbody* rb = pendingBodies[i].Get();
    if (!rb) continue;
    rb->pending = false;
    if (!rb->record && rb->IsActiveAndEnabled()) AddBody(*rb);
  }
  pendingBodies.clear();
  // 4. New colliders.
  for (std::size_t i = 0; i < pendingColliders.size(); ++i) {
    Collider* c = pendingColliders[i].Get();
    if (!c) continue;
    c->pending = false;
    if (!c->record && c->IsActiveAndEnabled()) QueueReattach(AddCollider(*c));
  }
  pendingColliders.clear();
  // 5. Everything whose owner or shape may have changed finds its place.
  for (std::size_t i = 0; i < reattach.size(); ++i) {
    reattach[i]->queued = false;
    Reattach(*reattach[i]);
  }
  reattach.clear();
  // 6. Bodies whose set of solid colliders changed get their shape again.
  for (auto& b : bodies)
    if (b->rebuild) RebuildBody(*b);
  // No Bullet object refers to a retired shape any more.
  retiredCompounds.clear();
  retiredShapes.clear();
  retiredMeshes.clear();
  std::erase_if(sharedTriangles,
                [](const SharedTriangles& shared) { return shared.shape.use_count() == 1; });
}

ColliderRecord& BulletWorld::AddCollider(Collider& collider) {
  auto record = std::make_unique<ColliderRecord>();
  record->handle = Handle<Collider>(&collider);
  record->collider = &collider;
  record->id = nextId++;
  record->slot = colliders.size();
  collider.record = record.get();
  colliders.push_back(std::move(record));
  return *colliders.back();
}

void BulletWorld::RemoveCollider(ColliderRecord& record) {
  Detach(record);
  Retire(record);
  if (Collider* c = record.handle.Get()) c->record = nullptr;
  const std::size_t slot = record.slot;
  if (slot + 1 != colliders.size()) {
    std::swap(colliders[slot], colliders.back());
    colliders[slot]->slot = slot;
  }
  colliders.pop_back();
}

BodyRecord& BulletWorld::AddBody(Rigidbody& rigidbody) {
  auto record = std::make_unique<BodyRecord>();
  record->handle = Handle<Rigidbody>(&rigidbody);
  record->rigidbody = &rigidbody;
  record->id = nextId++;
  record->slot = bodies.size();
  record->motion = rigidbody.isKinematic ? EMotion::KINEMATIC : EMotion::DYNAMIC;
  rigidbody.record = record.get();
  bodies.push_back(std::move(record));
  BodyRecord& body = *bodies.back();
  // The colliders on this object and below may now belong to it.
  std::vector<Transform*> stack{&rigidbody.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    for (Collider* c : t->gameObject().GetComponents<Collider>())
      if (c->record) QueueReattach(*c->record);
    stack.insert(stack.end(), t->Children().begin(), t->Children().end());
  }
  return body;
}

void BulletWorld::RemoveBody(BodyRecord& body) {
  RemoveFromWorld(body);
  std::vector<ColliderRecord*> members = body.solids;
  members.insert(members.end(), body.triggers.begin(), body.triggers.end());
  for (ColliderRecord* r : members) {
    Detach(*r);
    QueueReattach(*r);
  }
  if (body.compound) retiredCompounds.push_back(std::move(body.compound));
  if (Rigidbody* rb = body.handle.Get()) rb->record = nullptr;
  const std::size_t slot = body.slot;
  if (slot + 1 != bodies.size()) {
    std::swap(bodies[slot], bodies.back());
    bodies[slot]->slot = slot;
  }
  bodies.pop_back();
}

void BulletWorld::QueueReattach(ColliderRecord& record) {
  if (record.queued) return;
  record.queued = true;
  reattach.push_back(&record);
}

BodyRecord* BulletWorld::FindOwner(const Collider& collider) const {
  for (Transform* t = &collider.transform(); t; t = t->Parent())
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->record)
      return rb->record;
  return nullptr;
}

void BulletWorld::Retire(ColliderRecord& record) {
  if (record.shape) retiredShapes.push_back(std::move(record.shape));
  if (record.mesh) retiredMeshes.push_back(std::move(record.mesh));
}

void BulletWorld::Detach(ColliderRecord& record) {
  if (record.object) {
    world->removeRigidBody(record.object.get());
    record.object.reset();
  }
  if (BodyRecord* body = record.body) {
    auto& list = record.trigger ? body->triggers : body->solids;
    list.erase(std::remove(list.begin(), list.end(), &record), list.end());
    if (!record.trigger) body->rebuild = true;
    record.body = nullptr;
    record.childIndex = -1;
  }
}

void BulletWorld::Reattach(ColliderRecord& record) {
  Collider& c = *record.collider;
  BodyRecord* owner = FindOwner(c);
  Transform& t = c.transform();
  const Vector3 scale = AbsScale(t.LossyScale());
  const bool forBody = owner != nullptr;
  const bool shapeStale = !record.shape || record.builtChange != c.changeCount ||
                          !(record.builtScale == scale) || record.builtForBody != forBody;
  const bool attached = record.object || record.body;
  if (attached && !shapeStale && owner == record.body && record.trigger == c.isTrigger) return;

  Detach(record);
  if (shapeStale) {
    BuildShape(record, scale, forBody);
    record.builtChange = c.changeCount;
    record.builtScale = scale;
    record.builtForBody = forBody;
  }
  record.trigger = c.isTrigger;
  if (!record.shape) return;  // unusable data, already logged: the collider stays out of the world
  record.position = t.Position();
  record.rotation = t.Rotation();

  if (owner && !record.trigger) {
    record.body = owner;
    owner->solids.push_back(&record);
    owner->rebuild = true;
    return;
  }
  // Static colliders and the triggers of bodies have a Bullet object of their own. A body's trigger
  // is kinematic in Bullet: it follows the body and must meet static colliders.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, record.shape.get(), btVector3(0, 0, 0));
  record.object = std::make_unique<btRigidBody>(info);
  btRigidBody& object = *record.object;
  object.setUserPointer(&record);
  object.setUserIndex(COLLIDER_OBJECT);
  int flags = object.getCollisionFlags();
  if (record.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (owner) {
    record.body = owner;
    owner->triggers.push_back(&record);
    flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
  }
  object.setCollisionFlags(flags);
  const btTransform pose = ShapeTransform(record.position, record.rotation, c.Centre(), scale);
  object.setWorldTransform(pose);
  object.setInterpolationWorldTransform(pose);
  world->addRigidBody(&object, -1, -1);
  if (owner) object.forceActivationState(DISABLE_DEACTIVATION);
}

bool BulletWorld::BuildShape(ColliderRecord& record, Vector3 scale, bool forBody) {
  Retire(record);
  Collider& c = *record.collider;
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    const float r = sphere->Radius() * std::max({scale.x, scale.y, scale.z});
    record.shape = std::make_unique<btSphereShape>(r);
    return true;
  }
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    const Vector3 half = Vector3::Scale(box->Size(), scale) * 0.5f;
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet rounds a box's edges by its margin; keep that small against the box's thinnest side.
    shape->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    record.shape = std::move(shape);
    return true;
  }
  const auto* mesh = dynamic_cast<const MeshCollider*>(&c);
  if (!mesh) {
    Debug::LogWarning("Physics: " + c.Name() +
                      " has a collider of an unknown kind; it does not collide");
    return false;
  }
  // Static triangles: the tree Bullet sorts them into is built once for every collider that
  // shares the mesh (the copies of a road segment).
  if (!mesh->Convex() && !forBody)
    for (const SharedTriangles& shared : sharedTriangles)
      if (shared.source == mesh->Triangles() && shared.scale == scale) {
        record.shape = shared.shape;
        record.mesh = shared.mesh;
        return true;
      }

  const std::vector<Vector3>& vertices = mesh->Vertices();
  const std::vector<std::uint32_t>& indices = mesh->Indices();
  const auto finite = [](Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  std::size_t dropped = indices.size() % 3 != 0 ? 1 : 0;
  std::vector<std::uint32_t> good;
  good.reserve(indices.size());
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const std::uint32_t a = indices[i], b = indices[i + 1], d = indices[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || d >= vertices.size() ||
        !finite(vertices[a]) || !finite(vertices[b]) || !finite(vertices[d])) {
      ++dropped;
      continue;
    }
    good.insert(good.end(), {a, b, d});
  }
  if (dropped)
    Debug::LogWarning(
        "Physics: the mesh of " + c.Name() + " has " + std::to_string(dropped) +
        " bad triangles (indices out of range, not numbers, or a count not a multiple of 3); "
        "they are left out");

  if (mesh->Convex() || forBody) {
    if (!mesh->Convex())
      Debug::LogWarning("Physics: the concave mesh of " + c.Name() +
                        " is on a Rigidbody; its convex hull is used (set Convex to say so)");
    auto hull = std::make_unique<btConvexHullShape>();
    if (indices.empty()) {
      for (const Vector3& v : vertices)
        if (finite(v)) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
    } else {
      for (std::uint32_t i : good) hull->addPoint(ToBt(Vector3::Scale(vertices[i], scale)), false);
    }
    if (hull->getNumPoints() == 0) {
      Debug::LogWarning("Physics: the mesh of " + c.Name() +
                        " has no usable vertices; it does not collide");
      return false;
    }
    hull->recalcLocalAabb();
    hull->setMargin(HullMargin);
    record.shape = std::move(hull);
    return true;
  }
  if (good.empty()) {
    Debug::LogWarning("Physics: the mesh of " + c.Name() +
                      " has no usable triangles; it does not collide");
    return false;
  }
  auto triangles = std::make_unique<btTriangleMesh>();
  for (std::size_t i = 0; i < good.size(); i += 3)
    triangles->addTriangle(ToBt(Vector3::Scale(vertices[good[i]], scale)),
                           ToBt(Vector3::Scale(vertices[good[i + 1]], scale)),
                           ToBt(Vector3::Scale(vertices[good[i + 2]], scale)), false);
  record.shape = std::make_shared<btBvhTriangleMeshShape>(triangles.get(), true, true);
  record.mesh = std::move(triangles);
  sharedTriangles.push_back({mesh->Triangles(), scale, record.shape, record.mesh});
  return true;
}

void BulletWorld::RebuildBody(BodyRecord& body) {
  RemoveFromWorld(body);
  if (body.compound) retiredCompounds.push_back(std::move(body.compound));
  Rigidbody& rb = *body.rigidbody;
  Transform& t = rb.transform();
  body.position = t.Position();
  body.rotation = t.Rotation();

  btCollisionShape* shape = &body.empty;
  if (body.solids.size() == 1 && &body.solids[0]->collider->gameObject() == &rb.gameObject() &&
      body.solids[0]->collider->Centre() == Vector3::Zero()) {
    shape =
        body.solids[0]->shape.get();  // the common case, a ball: the shape itself, exact inertia
    body.solids[0]->childIndex = 0;
  } else if (!body.solids.empty()) {
    body.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(body.solids.size()));
    for (std::size_t i = 0; i < body.solids.size(); ++i) {
      ColliderRecord& r = *body.solids[i];
      RelativePose(*r.collider, r.builtScale, t, r.localPosition, r.localRotation);
      r.childIndex = static_cast<int>(i);
      body.compound->addChildShape(btTransform(ToBt(r.localRotation), ToBt(r.localPosition)),
                                   r.shape.get());
    }
    shape = body.compound.get();
  }

  body.sweepExtent = 0;
  if (shape->isConvex()) {
    // The body's thinnest half-size: moving further than that in one step could skip a surface.
    btVector3 low, high;
    shape->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 half = (high - low) * 0.5f;
    body.sweepExtent = std::min({half.x(), half.y(), half.z()});
  }
  if (!body.object) {
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass, nullptr, shape, btVector3(1, 1, 1));
    body.object = std::make_unique<btRigidBody>(info);
    body.object->setUserPointer(&body);
    body.object->setUserIndex(BODY_OBJECT);
    body.object->setLinearVelocity(ToBt(rb.velocity));
    body.object->setAngularVelocity(ToBt(rb.angularVelocity * math::Deg2Rad));
  } else {
    body.object->setCollisionShape(shape);
  }
  const btTransform pose(ToBt(body.rotation), ToBt(body.position));
  body.object->setWorldTransform(pose);
  body.object->setInterpolationWorldTransform(pose);
  ApplyConfig(body);
  AddToWorld(body);
  body.rebuild = false;
}

void BulletWorld::ApplyConfig(BodyRecord& body) {
  Rigidbody& rb = *body.rigidbody;
  btRigidBody& o = *body.object;
  const EMotion motion = rb.isKinematic ? EMotion::KINEMATIC : EMotion::DYNAMIC;
  const bool motionChanged = motion != body.motion;
  const bool readd = body.inWorld && motionChanged;
  if (readd) RemoveFromWorld(body);  // the broadphase sorts pairs by motion: it must see it anew
  body.motion = motion;

  int flags = o.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (motion == EMotion::KINEMATIC) {
    o.setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    btVector3 inertia(0, 0, 0);
    if (o.getCollisionShape() == &body.empty)
      inertia = btVector3(1, 1, 1) * (0.4f * rb.mass);  // no shape: a unit ball's
    else
      o.getCollisionShape()->calculateLocalInertia(rb.mass, inertia);
    o.setMassProps(rb.mass, inertia);
  }
  o.setCollisionFlags(flags);
  o.updateInertiaTensor();
  // Drag in 1/s: Bullet keeps (1 - damping)^t of the speed, so damping = 1 - exp(-drag).
  o.setDamping(1 - std::exp(-rb.drag), 1 - std::exp(-rb.angularDrag));
  const ERigidbodyConstraints k = rb.constraints;
  o.setLinearFactor(btVector3(Flag(k, ERigidbodyConstraints::FREEZE_POSITION_X),
                              Flag(k, ERigidbodyConstraints::FREEZE_POSITION_Y),
                              Flag(k, ERigidbodyConstraints::FREEZE_POSITION_Z)));
  o.setAngularFactor(btVector3(Flag(k, ERigidbodyConstraints::FREEZE_ROTATION_X),
                               Flag(k, ERigidbodyConstraints::FREEZE_ROTATION_Y),
                               Flag(k, ERigidbodyConstraints::FREEZE_ROTATION_Z)));
  o.setSleepingThresholds(SleepLinearSpeed, SleepAngularSpeed);
  o.setFlags(o.getFlags() | BT_DISABLE_WORLD_GRAVITY);  // gravity is ours to set, per body
  o.setGravity(motion == EMotion::DYNAMIC && rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
  if (motion == EMotion::KINEMATIC) {
    o.setLinearVelocity(btVector3(0, 0, 0));
    o.setAngularVelocity(btVector3(0, 0, 0));
    o.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    if (motionChanged) {
      // From rest, or from the velocity set while kinematic.
      o.setLinearVelocity(ToBt(rb.velocity) * o.getLinearFactor());
      o.setAngularVelocity(ToBt(rb.angularVelocity * math::Deg2Rad) * o.getAngularFactor());
      rb.velocityWritten = rb.angularVelocityWritten = false;
      o.forceActivationState(ACTIVE_TAG);
    }
    o.activate(true);
  }
  body.appliedChange = rb.changeCount;
  if (readd) AddToWorld(body);
}

void BulletWorld::AddToWorld(BodyRecord& body) {
  if (body.inWorld) return;
  world->addRigidBody(body.object.get(), -1, -1);
  body.inWorld = true;
  if (body.motion == EMotion::KINEMATIC) body.object->forceActivationState(DISABLE_DEACTIVATION);
}

void BulletWorld::RemoveFromWorld(BodyRecord& body) {
  if (!body.inWorld) return;
  world->removeRigidBody(body.object.get());
  body.inWorld = false;
}

// --- Per step ----------------------------------------------------------------------------------

void BulletWorld::SyncScene() {
  PickUp();
  SyncStatics();
  SyncBodies();
  PickUp();  // colliders whose scale changed are rebuilt now
}

void BulletWorld::SyncStatics() {
  for (auto& r : colliders) {
    if (r->body || !r->object) continue;
    Transform& t = r->collider->transform();
    // Nothing above it moved: its pose and scale are as last read.
    const std::uint64_t changes = t.ChainChanges();
    if (changes == r->chainChanges) continue;
    r->chainChanges = changes;
    const Vector3 p = t.Position();
    const Quaternion q = t.Rotation();
    if (!(p == r->position) || !(q == r->rotation)) {
      r->position = p;
      r->rotation = q;
      const btTransform pose = ShapeTransform(p, q, r->collider->Centre(), r->builtScale);
      r->object->setWorldTransform(pose);
      r->object->setInterpolationWorldTransform(pose);
      world->updateSingleAabb(r->object.get());
    }
    if (!(AbsScale(t.LossyScale()) == r->builtScale)) ColliderChanged(*r->collider);
  }
}

void BulletWorld::SyncBodies() {
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& o = *b.object;
    if (rb.changeCount != b.appliedChange) ApplyConfig(b);
    Transform& t = rb.transform();
    const Vector3 p = t.Position();
    const Quaternion q = t.Rotation();
    if (!(p == b.position) || !(q == b.rotation)) {
      // Moved by game code: a teleport, velocity kept.
      b.position = p;
      b.rotation = q;
      const btTransform pose(ToBt(q), ToBt(p));
      o.setWorldTransform(pose);
      o.setInterpolationWorldTransform(pose);
      if (b.motion == EMotion::DYNAMIC) o.activate(true);
      if (b.inWorld) world->updateSingleAabb(&o);
    }
    if (b.compound) {
      // Game code may move a child collider within its body (an animated part).
      bool changed = false;
      for (std::size_t i = 0; i < b.solids.size(); ++i) {
        ColliderRecord& r = *b.solids[i];
        if (&r.collider->transform() == &t)
          continue;  // on the body's own object: fixed in the body
        Vector3 localPosition;
        Quaternion localRotation;
        RelativePose(*r.collider, r.builtScale, t, localPosition, localRotation);
        if (localPosition == r.localPosition && localRotation == r.localRotation) continue;
        r.localPosition = localPosition;
        r.localRotation = localRotation;
        b.compound->updateChildTransform(
            static_cast<int>(i), btTransform(ToBt(localRotation), ToBt(localPosition)), false);
        changed = true;
      }
      if (changed) {
        b.compound->recalculateLocalAabb();
        if (b.inWorld) world->updateSingleAabb(&o);
      }
    }
    for (ColliderRecord* r : b.triggers) {
      Transform& ct = r->collider->transform();
      const Vector3 cp = ct.Position();
      const Quaternion cq = ct.Rotation();
      if (cp == r->position && cq == r->rotation) continue;
      r->position = cp;
      r->rotation = cq;
      const btTransform pose = ShapeTransform(cp, cq, r->collider->Centre(), r->builtScale);
      r->object->setWorldTransform(pose);
      r->object->setInterpolationWorldTransform(pose);
      world->updateSingleAabb(r->object.get());
    }
    for (ColliderRecord* r : b.solids)
      if (!(AbsScale(r->collider->transform().LossyScale()) == r->builtScale))
        ColliderChanged(*r->collider);
    for (ColliderRecord* r : b.triggers)
      if (!(AbsScale(r->collider->transform().LossyScale()) == r->builtScale))
        ColliderChanged(*r->collider);
  }
}

void BulletWorld::ApplyVelocities(float dt) {
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& o = *b.object;
    const bool move = rb.movePositionPending || rb.moveRotationPending;
    const Vector3 targetPosition = rb.movePositionPending ? rb.movePosition : b.position;
    const Quaternion targetRotation = rb.moveRotationPending ? rb.moveRotation : b.rotation;
    rb.movePositionPending = rb.moveRotationPending = false;
    const Vector3 stepChange = rb.velocityChange + rb.stepVelocityChange * dt;
    rb.velocityChange = rb.stepVelocityChange = Vector3::Zero();

    if (b.motion == EMotion::KINEMATIC) {
      rb.sleepRequested = rb.wakeRequested = false;
      b.velocityBefore = Vector3::Zero();
      if (move) {
        // Bullet takes the kinematic velocity from the last pose to this one, so it pushes.
        o.setWorldTransform(btTransform(ToBt(targetRotation), ToBt(targetPosition)));
        b.moved = true;
        b.moveTargetPosition = targetPosition;
        b.moveTargetRotation = targetRotation;
      }
      continue;
    }
    if (move) {
      const btTransform pose(ToBt(targetRotation), ToBt(targetPosition));
      o.setWorldTransform(pose);
      o.setInterpolationWorldTransform(pose);
      o.activate(true);
    }
    if (rb.velocityWritten) {
      o.setLinearVelocity(ToBt(rb.velocity) * o.getLinearFactor());
      o.activate(true);
      rb.velocityWritten = false;
    }
    if (rb.angularVelocityWritten) {
      o.setAngularVelocity(ToBt(rb.angularVelocity * math::Deg2Rad) * o.getAngularFactor());
      o.activate(true);
      rb.angularVelocityWritten = false;
    }
    if (!(stepChange == Vector3::Zero())) {
      o.setLinearVelocity(o.getLinearVelocity() + ToBt(stepChange) * o.getLinearFactor());
      o.activate(true);
    }
    if (rb.sleepRequested) {
      o.setLinearVelocity(btVector3(0, 0, 0));
      o.setAngularVelocity(btVector3(0, 0, 0));
      o.setActivationState(ISLAND_SLEEPING);
    }
    if (rb.wakeRequested) o.activate(true);
    rb.sleepRequested = rb.wakeRequested = false;
    b.velocityBefore = FromBt(o.getLinearVelocity());
  }
}

void BulletWorld::SweepFastBodies(float dt) {
  // Bullet finds contacts only where bodies stand at the start of a step, so a fast body could
  // pass through a thin surface (a mesh dune, a ground box) between two steps. A fast convex body
  // is swept along its coming move; if it would meet a static or kinematic solid head on, it is
  // moved up to the touch first and Bullet then resolves that contact (bounce included) in this
  // step. Bullet's own continuous collision is not used: it takes the bounce out of such contacts.
  struct Callback final : btCollisionWorld::ClosestConvexResultCallback {
    Callback(const btVector3& from, const btVector3& to, const BodyRecord& s)
        : ClosestConvexResultCallback(from, to), self(s), direction((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      PairSide other;
      return Describe(proxy, other) && !other.trigger && other.body != &self &&
             other.motion != EMotion::DYNAMIC;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
      const btVector3 normal = normalInWorldSpace
                                   ? result.m_hitNormalLocal
                                   : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                         result.m_hitNormalLocal;
      // Sliding along a surface it already touches (a ball rolling on the ground) is no hit.
      if (normal.dot(direction) > -0.1f) return m_closestHitFraction;
      return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    const BodyRecord& self;
    btVector3 direction;
  };
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    if (b.motion != EMotion::DYNAMIC || b.sweepExtent <= 0 || !b.object->isActive()) continue;
    btRigidBody& o = *b.object;
    const btVector3 move = (o.getLinearVelocity() + o.getGravity() * dt) * dt;
    if (move.length2() <= 0.25f * b.sweepExtent * b.sweepExtent) continue;
    const btTransform from = o.getWorldTransform();
    btTransform to = from;
    to.setOrigin(from.getOrigin() + move);
    Callback callback(from.getOrigin(), to.getOrigin(), b);
    world->convexSweepTest(static_cast<const btConvexShape*>(o.getCollisionShape()), from, to,
                           callback, 0);
    if (!callback.hasHit() || callback.m_closestHitFraction <= 0) continue;
    btTransform touch = from;
    touch.setOrigin(from.getOrigin() + move * callback.m_closestHitFraction);
    o.setWorldTransform(touch);
    o.setInterpolationWorldTransform(touch);
    world->updateSingleAabb(&o);
  }
}

void BulletWorld::WriteBack() {
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    Rigidbody& rb = *b.rigidbody;
    Transform& t = rb.transform();
    if (b.motion == EMotion::DYNAMIC) {
      const btRigidBody& o = *b.object;
      const btTransform& pose = o.getWorldTransform();
      t.SetPosition(FromBt(pose.getOrigin()));
      t.SetRotation(FromBt(pose.getRotation()));
      rb.velocity = FromBt(o.getLinearVelocity());
      rb.angularVelocity = FromBt(o.getAngularVelocity()) * math::Rad2Deg;
      rb.sleeping = o.getActivationState() == ISLAND_SLEEPING;
    } else if (b.moved) {
      t.SetPosition(b.moveTargetPosition);
      t.SetRotation(b.moveTargetRotation);
      b.moved = false;
    } else {
      continue;
    }
    // What the transform reads back (parents may round): the next step compares against this.
    b.position = t.Position();
    b.rotation = t.Rotation();
  }
}

void BulletWorld::CollectReports() {
  touching.clear();
  const int count = dispatcher->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    int deepest = -1;
    float deepestDistance = TouchDistance;
    for (int j = 0; j < points; ++j) {
      // A point counts once it is this near, or once the solver pushed on it (a fast body is
      // stopped by a point Bullet found a little ahead of it, in the step before it arrives).
      const btManifoldPoint& p = m->getContactPoint(j);
      const float d = p.getDistance();
      if ((d <= TouchDistance || p.getAppliedImpulse() > 0) &&
          (deepest < 0 || d < deepestDistance)) {
        deepest = j;
        deepestDistance = d;
      }
    }
    if (deepest < 0) continue;
    const btManifoldPoint& p = m->getContactPoint(deepest);
    ColliderRecord* a = Resolve(m->getBody0(), p.m_index0);
    ColliderRecord* b = Resolve(m->getBody1(), p.m_index1);
    if (!a || !b || a == b) continue;
    const bool trigger = a->trigger || b->trigger;
    const auto motion = [](const ColliderRecord* r) {
      return r->body ? r->body->motion : EMotion::STATIC;
    };
    if (!trigger && (motion(a) == EMotion::KINEMATIC || motion(b) == EMotion::KINEMATIC)) continue;
    // Bullet's normal points from body 1 towards body 0.
    Vector3 normal = FromBt(p.m_normalWorldOnB);
    if (a->id > b->id) {
      std::swap(a, b);
      normal = -normal;
    }
    const Vector3 point =
        (FromBt(p.getPositionWorldOnA()) + FromBt(p.getPositionWorldOnB())) * 0.5f;
    touching.push_back({PairKey(a->id, b->id), a, b, point, normal, trigger});
  }
  std::sort(touching.begin(), touching.end(),
            [](const TouchingPair& x, const TouchingPair& y) { return x.key < y.key; });

  // Merge with the pairs of the last step (both sorted): new ones are reported; a pair missing
  // from this step is kept for GraceSteps steps, so a touch lost for a single step (a resting
  // body's jitter) is not a new contact.
  currentKeys.clear();
  std::size_t previous = 0;
  const auto keepMissing = [&](std::uint64_t below) {
    for (; previous < previousKeys.size() && previousKeys[previous].key < below; ++previous)
      if (previousKeys[previous].missedSteps < GraceSteps)
        currentKeys.push_back({previousKeys[previous].key, previousKeys[previous].missedSteps + 1});
  };
  for (const TouchingPair& pair : touching) {
    if (!currentKeys.empty() && currentKeys.back().key == pair.key)
      continue;  // several manifolds, one pair
    keepMissing(pair.key);
    currentKeys.push_back({pair.key, 0});
    if (previous < previousKeys.size() && previousKeys[previous].key == pair.key) {
      ++previous;  // still touching
      continue;
    }
    Deliver(*pair.a, *pair.b, pair.point, pair.normalOnA, pair.trigger);
    Deliver(*pair.b, *pair.a, pair.point, -pair.normalOnA, pair.trigger);
  }
  keepMissing(UINT64_MAX);
  std::swap(previousKeys, currentKeys);
}

void BulletWorld::Deliver(ColliderRecord& self, ColliderRecord& other, Vector3 point,
                          Vector3 normal, bool trigger) {
  GameObject& selfObject = self.collider->gameObject();
  GameObject& otherObject = other.collider->gameObject();
  const auto velocity = [](const ColliderRecord& r) {
    return r.body && r.body->motion == EMotion::DYNAMIC ? r.body->velocityBefore : Vector3::Zero();
  };
  Delivery d;
  d.trigger = trigger;
  if (trigger) {
    d.triggerReport.ThisCollider = self.handle;
    d.triggerReport.OtherCollider = other.handle;
    d.triggerReport.OtherObject = Handle<GameObject>(&otherObject);
    d.triggerReport.OtherLayer = otherObject.Layer();
  } else {
    d.contact.ThisCollider = self.handle;
    d.contact.OtherCollider = other.handle;
    d.contact.OtherObject = Handle<GameObject>(&otherObject);
    d.contact.OtherRigidbody = other.body ? other.body->handle : Handle<Rigidbody>();
    d.contact.OtherLayer = otherObject.Layer();
    d.contact.Point = point;
    d.contact.Normal = normal;
    d.contact.RelativeVelocity = velocity(self) - velocity(other);
  }
  d.target = Handle<GameObject>(&selfObject);
  deliveries.push_back(d);
  // A compound child's report also goes to its body's object.
  if (self.body && &self.body->rigidbody->gameObject() != &selfObject) {
    d.target = Handle<GameObject>(&self.body->rigidbody->gameObject());
    deliveries.push_back(std::move(d));
  }
}

void BulletWorld::Dispatch() {
  if (deliveries.empty()) return;
  dispatching = true;
  // Reports are handed out after the step, so a receiver may do anything: destroy, disable, query.
  for (std::size_t i = 0; i < deliveries.size(); ++i) {
    const Delivery& d = deliveries[i];
    GameObject* target = d.target.Get();
    if (!target || target->IsDestroyQueued() || !target->ActiveInHierarchy()) continue;
    receiverHandles.clear();
    for (Behaviour* b : target->GetComponents<Behaviour>()) receiverHandles.emplace_back(b);
    for (const Handle<Behaviour>& h : receiverHandles) {
      Behaviour* b = h.Get();
      if (!b || !b->IsActiveAndEnabled()) continue;
      if (d.trigger)
        b->OnTriggerEntry(d.triggerReport);
      else
        b->OnContact(d.contact);
    }
  }
  deliveries.clear();
  receiverHandles.clear();
  dispatching = false;
}

void BulletWorld::CombineMaterials() {
  const int count = dispatcher->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btManifoldPoint& first = m->getContactPoint(0);
    const ColliderRecord* a = Resolve(m->getBody0(), first.m_index0);
    const ColliderRecord* b = Resolve(m->getBody1(), first.m_index1);
    if (!a || !b) continue;
    const PhysicsMaterial& ma = a->collider->Material();
    const PhysicsMaterial& mb = b->collider->Material();
    const float bounce = std::clamp(
        PhysicsMaterial::Combine(ma.Bounciness, ma.BounceCombine, mb.Bounciness, mb.BounceCombine),
        0.0f, 1.0f);
    const float friction = std::max(
        0.0f,
        PhysicsMaterial::Combine(ma.Friction, ma.FrictionCombine, mb.Friction, mb.FrictionCombine));
    for (int j = 0; j < points; ++j) {
      btManifoldPoint& p = m->getContactPoint(j);
      p.m_combinedRestitution = bounce;
      p.m_combinedFriction = friction;
      p.m_combinedRollingFriction = 0;
      p.m_combinedSpinningFriction = 0;
    }
  }
}

void BulletWorld::Step(float dt) {
  assert(!dispatching &&
         "A physics step was started from inside a contact or trigger report; step from the frame "
         "loop");
  SyncScene();
  ApplyVelocities(dt);
  SweepFastBodies(dt);
  world->stepSimulation(dt, 0, dt);  // no sub-steps: exactly one step of dt
  WriteBack();
  CollectReports();
  ++steps;
  Dispatch();
}

// --- Queries -----------------------------------------------------------------------------------

std::vector<Collider*> BulletWorld::OverlapSphere(Vector3 centre, float radius, LayerMask mask) {
  std::vector<Collider*> found;
  if (!(radius > 0) || !std::isfinite(radius)) {
    Debug::LogWarning("Physics: OverlapSphere needs a positive radius; nothing is found");
    return found;
  }
  SyncScene();
  queryShape.setUnscaledRadius(radius);
  queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));

  struct Callback final : btCollisionWorld::ContactResultCallback {
    Callback(const btCollisionObject& q, LayerMask m, std::vector<Collider*>& f)
        : query(q), mask(m), found(f) {}
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
      if (cp.getDistance() > 0) return 0;
      const bool firstIsQuery = w0->getCollisionObject() == &query;
      ColliderRecord* r = BulletWorld::Resolve((firstIsQuery ? w1 : w0)->getCollisionObject(),
                                               firstIsQuery ? index1 : index0);
      if (!r || !r->handle || !InMask(mask, r->collider->gameObject().Layer())) return 0;
      if (std::find(found.begin(), found.end(), r->collider) == found.end())
        found.push_back(r->collider);
      return 0;
    }
    const btCollisionObject& query;
    LayerMask mask;
    std::vector<Collider*>& found;
  } callback(queryObject, mask, found);
  world->contactTest(&queryObject, callback);
  return found;
}

bool BulletWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                          LayerMask mask) {
  const Vector3 unit = direction.Normalized();
  if (!(maxDistance > 0) || unit == Vector3::Zero()) return false;
  SyncScene();
  const Vector3 end = origin + unit * std::min(maxDistance, 1e6f);

  struct Callback final : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& from, const btVector3& to, LayerMask m)
        : ClosestRayResultCallback(from, to), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      PairSide side;
      return Describe(proxy, side) && !side.trigger;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
      const int index = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRecord* r = BulletWorld::Resolve(result.m_collisionObject, index);
      if (!r || r->trigger || !r->handle || !InMask(mask, r->collider->gameObject().Layer()))
        return m_closestHitFraction;
      record = r;
      return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    LayerMask mask;
    ColliderRecord* record = nullptr;
  } callback(ToBt(origin), ToBt(end), mask);
  world->rayTest(ToBt(origin), ToBt(end), callback);
  if (!callback.hasHit() || !callback.record) return false;
  hit.HitCollider = callback.record->collider;
  hit.Point = FromBt(callback.m_hitPointWorld);
  hit.Normal = FromBt(callback.m_hitNormalWorld).Normalized();
  hit.Distance = callback.m_closestHitFraction * (end - origin).Length();
  return true;
}

}  // namespace physics_detail

// --- PhysicsWorld ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& s, PhysicsSettings settings)
    : scene(s), impl(std::make_unique<physics_detail::BulletWorld>(settings)) {
  assert(!s.TryService<PhysicsWorld>() &&
         "This scene already has a PhysicsWorld; make one per scene");
  scene.SetService<PhysicsWorld>(this);
  scene.AddStage(EFrameStage::PHYSICS, *this);
  // Components made before the world joins at its first step.
  for (Rigidbody* rb : scene.FindObjectsOfType<Rigidbody>()) Changed(*rb);
  for (Collider* c : scene.FindObjectsOfType<Collider>()) Changed(*c);
}

PhysicsWorld::~PhysicsWorld() {
  scene.RemoveStage(*this);
  if (scene.TryService<PhysicsWorld>() == this) scene.SetService<PhysicsWorld>(nullptr);
}

Vector3 PhysicsWorld::Gravity() const { return impl->Gravity(); }
void PhysicsWorld::SetGravity(Vector3 g) { impl->SetGravity(g); }
void PhysicsWorld::RunStage(Scene&, float deltaTime) { impl->Step(deltaTime); }

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 centre, float radius, LayerMask mask) {
  return impl->OverlapSphere(centre, radius, mask);
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                           LayerMask mask) {
  return impl->Raycast(origin, direction, maxDistance, hit, mask);
}

int PhysicsWorld::ColliderCount() const { return impl->ColliderCount(); }
int PhysicsWorld::BodyCount() const { return impl->BodyCount(); }
std::int64_t PhysicsWorld::StepCount() const { return impl->StepCount(); }
void PhysicsWorld::Changed(Collider& collider) { impl->ColliderChanged(collider); }
void PhysicsWorld::Changed(Rigidbody& body) { impl->BodyChanged(body); }

Rigidbody* Collider::AttachedRigidbody() const {
  return record && record->body ? record->body->handle.Get() : nullptr;
}
