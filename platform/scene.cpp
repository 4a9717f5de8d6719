/*
 * Holds the working parts of a scene: the transform tree, activation, the life cycle of
 * behaviours, the frame loop and deferred destruction. Attach registers a behaviour in the scene's
 * step lists, RunFrame walks those lists and the stages in a fixed order, and Destroy only queues
 * work that FlushDestroyed carries out at the end of the frame. An object's active state is cached
 * in activeInHierarchy, so UpdateActiveInHierarchy has to refresh a subtree before
 * PropagateActivation runs the callbacks. Callbacks may add, disable or destroy things at almost
 * any point, which is why lists are copied or walked by index and dead behaviours are nulled
 * before they are erased.
 */
#include "platform/scene.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>

#include "platform/log.h"

namespace {
// The newest live scene. Scenes nest like a stack so tests can make one inside another.
Scene* activeScene = nullptr;
}  // namespace

// --- Component and Behaviour -------------------------------------------------------------------

Transform& Component::transform() const { return owner->transform(); }
Scene& Component::scene() const { return owner->scene(); }
const std::string& Component::Name() const { return owner->Name(); }

bool Behaviour::IsActiveAndEnabled() const { return enabled && gameObject().ActiveInHierarchy(); }

void Behaviour::SetEnabled(bool enable) {
  if (enabled == enable) return;
  enabled = enable;
  if (TransformWatcher* watcher = transform().Watcher()) watcher->OnComponentsChanged(false);
  // Before creation, or while the object is inactive, only the flag changes; the later creation or
  // activation reads it and calls OnEnable if it is still set.
  if (!gameObject().ActiveInHierarchy() || !created) return;
  if (enable)
    OnEnable();
  else
    OnDisable();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  // Routines are stopped when an object goes inactive, and an object already inactive has no such
  // change ahead to stop this one. The refused coroutine is freed with the `routine` parameter,
  // and the empty handle reads as finished.
  if (!gameObject().ActiveInHierarchy()) {
    Debug::LogWarning("Routine not started: " + Name() + " is inactive; activate it first");
    return {};
  }
  return scene().Routines().Start(this, std::move(routine));
}

void Behaviour::StopAllRoutines() { scene().Routines().StopOwnedBy(this); }

// --- Transform ---------------------------------------------------------------------------------

void Transform::Detach() {
  // A transform without a parent is listed in the scene's roots instead. After this call it is in
  // neither list, so the caller must insert it again or destroy it.
  auto& siblings = parent ? parent->children : object->scene().roots;
  std::erase(siblings, this);
  // Must come before `parent` is cleared, since TellParent reads it to find whom to notify.
  TellParent();
  parent = nullptr;
}

void Transform::TellParent() const {
  if (parent && parent->watcher) parent->watcher->OnChildrenChanged();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  for (Transform* t = newParent; t; t = t->parent)
    assert(t != this && "SetParent would make an object its own ancestor");
  // The world pose is computed through the old parent, so it has to be read before Detach.
  const Vector3 worldPosition = Position();
  const Quaternion worldRotation = Rotation();
  const Vector3 worldScale = LossyScale();
  const bool wasActive = object->ActiveInHierarchy();

  Detach();
  ++changes;
  parent = newParent;
  (newParent ? newParent->children : object->scene().roots).push_back(this);
  // Refreshes the cached flags of the subtree without running callbacks; those wait until the pose
  // below is settled.
  object->UpdateActiveInHierarchy();
  TellParent();
  if (watcher) watcher->OnHierarchyChanged();

  // Local values are solved against the new parent. A world scale of 2 under a parent scale of 4
  // becomes a local 0.5, since 4 x 0.5 = 2. An axis where the parent's scale is 0 cannot be solved
  // and takes the world value, which avoids a division by zero.
  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    const Vector3 parentScale = newParent ? newParent->LossyScale() : Vector3::One();
    SetLocalScale({parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                   parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                   parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z});
  }
  // Comes last so that OnEnable and OnDisable already see the final parent and pose. Moving
  // between two active parents changes nothing here and runs no callbacks.
  const bool isActive = object->ActiveInHierarchy();
  if (wasActive != isActive) object->PropagateActivation(isActive);
}

// Looks at direct children only, in sibling order, and includes inactive ones; the first match
// wins, and null means there is none.
Transform* Transform::Find(std::string_view name) const {
  for (Transform* child : children)
    if (child->object->Name() == name) return child;
  return nullptr;
}

int Transform::SiblingIndex() const {
  const auto& siblings = parent ? parent->children : object->scene().roots;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

Vector3 Transform::Position() const {
  return parent ? parent->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 world) {
  SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
}

Quaternion Transform::Rotation() const {
  return parent ? parent->Rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion world) {
  // World rotation is parent x local, so the local one is the parent's inverse x world, in that
  // order.
  SetLocalRotation(parent ? parent->Rotation().Inverse() * world : world);
}

// Multiplies scales axis by axis and ignores rotation: (1, 2, 1) under (3, 1, 1) gives (3, 2, 1).
// With a rotated child under an unevenly scaled parent this is only an approximation; LocalToWorld
// carries the exact result.
Vector3 Transform::LossyScale() const {
  return parent ? Vector3::Scale(parent->LossyScale(), localScale) : localScale;
}

Matrix4 Transform::LocalToWorld() const {
  const Matrix4 local = Matrix4::TRS(localPosition, localRotation, localScale);
  return parent ? parent->LocalToWorld() * local : local;
}

// Applies scale, then rotation, then translation, and repeats this up the parents. With scale 2,
// no rotation and position (10, 0, 0), the local point (1, 0, 0) becomes (12, 0, 0).
Vector3 Transform::TransformPoint(Vector3 local) const {
  const Vector3 p = localRotation * Vector3::Scale(localScale, local) + localPosition;
  return parent ? parent->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root down: the ancestors first, then this object's translation,
// rotation and scale. In the example there, (12, 0, 0) goes back to (2, 0, 0) and then (1, 0, 0).
// An axis with scale 0 has no inverse and yields 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Vector3 p = parent ? parent->InverseTransformPoint(world) : world;
  const Vector3 unrotated = localRotation.Inverse() * (p - localPosition);
  return {localScale.x != 0 ? unrotated.x / localScale.x : 0,
          localScale.y != 0 ? unrotated.y / localScale.y : 0,
          localScale.z != 0 ? unrotated.z / localScale.z : 0};
}

// --- GameObject --------------------------------------------------------------------------------

GameObject::GameObject(Scene& scene, std::string n)
    : owningScene(&scene), name(std::move(n)), transformComponent(*this) {}

// Objects that went through DestroyNow were marked already, so MarkDestroyed has to tolerate a
// second call.
GameObject::~GameObject() { MarkDestroyed(); }

// Reads the parent's cached flag, so the parent must be up to date first; the recursion runs from
// the top down for that reason. It runs no behaviour callbacks.
void GameObject::UpdateActiveInHierarchy() {
  const Transform* parent = transformComponent.parent;
  const bool now = activeSelf && (!parent || parent->object->activeInHierarchy);
  if (now == activeInHierarchy) return;  // nothing below changes either
  activeInHierarchy = now;
  for (Transform* child : transformComponent.children) child->object->UpdateActiveInHierarchy();
}

// Only behaviours carry the flag, so a plain component answers false even while it waits in
// componentsToDestroy.
bool GameObject::IsQueued(const Component& c) {
  const auto* b = dynamic_cast<const Behaviour*>(&c);
  return b && b->destroyQueued;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  component->owner = this;
  Component& c = *component;
  components.push_back(std::move(component));
  c.OnAttach();
  if (TransformWatcher* watcher = transformComponent.watcher) watcher->OnComponentsChanged(false);
  if (c.RenderRole() == Component::ERenderRole::MESH_RENDERER)
    owningScene->meshRenderers.push_back(&c);
  else if (c.RenderRole() == Component::ERenderRole::CAMERA)
    owningScene->cameras.push_back(&c);
  auto* behaviour = dynamic_cast<Behaviour*>(&c);
  if (!behaviour) return;
  owningScene->RegisterBehaviour(*behaviour);
  // An inactive object gets its creation step from PropagateActivation when it first becomes
  // active; during a load, EndLoad makes up for it.
  if (!ActiveInHierarchy() || owningScene->IsLoading()) return;
  // Set before the call, so an activation change inside OnCreate cannot create the behaviour a
  // second time.
  behaviour->created = true;
  behaviour->OnCreate();
  // Checked again because OnCreate may have disabled the behaviour or deactivated its object.
  if (behaviour->enabled && ActiveInHierarchy()) behaviour->OnEnable();
}

void GameObject::SetActive(bool active) {
  if (activeSelf == active) return;
  const bool wasActive = ActiveInHierarchy();
  activeSelf = active;
  UpdateActiveInHierarchy();
  if (TransformWatcher* watcher = transformComponent.watcher) watcher->OnHierarchyChanged();
  // Under an inactive parent the effective state stays false before and after, so only activeSelf
  // is remembered and no callbacks run.
  const bool isActive = ActiveInHierarchy();
  if (wasActive != isActive) PropagateActivation(isActive);
}

void GameObject::PropagateActivation(bool becameActive) {
  // Copies: a step may add components or children while we walk.
  std::vector<Behaviour*> own;
  for (const auto& c : components)
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->destroyQueued) own.push_back(b);
  const std::vector<Transform*> kids = transformComponent.Children();
  // A step may destroy this object, so the loop asks the handle before it touches any member
  // again.
  Handle<GameObject> self(this);
  for (Behaviour* b : own) {
    if (becameActive) {
      if (!b->created) {
        b->created = true;
        b->OnCreate();
      }
      if (b->enabled) b->OnEnable();
    } else {
      if (b->enabled && b->created) b->OnDisable();
      // Runs for disabled behaviours too, because disabling alone does not stop their routines.
      owningScene->routines.StopOwnedBy(b);
    }
    // The nested change has already sent its own callbacks through this subtree; going on would
    // give the remaining behaviours and children steps for an outdated state.
    if (!self || ActiveInHierarchy() != becameActive) return;  // a step changed activation again
  }
  // Children that are inactive themselves do not change state.
  for (Transform* kid : kids)
    if (kid->object->activeSelf) kid->object->PropagateActivation(becameActive);
}

// --- Scene -------------------------------------------------------------------------------------

Scene::Scene() : previousActive(activeScene) { activeScene = this; }

Scene::~Scene() {
  // Makes DestroyComponentNow skip OnDisable and the upkeep of the step lists; OnDestroy still
  // runs for created behaviours.
  tearingDown = true;
  routines.StopAll();
  // Roots in reverse order, each tree's behaviours told before memory goes.
  while (!roots.empty()) DestroyNow(roots.back()->gameObject());
  objects.clear();
  if (activeScene == this) activeScene = previousActive;
}

Scene* Scene::Active() { return activeScene; }

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& object = *objects.back();
  object.transformComponent.parent = parent;
  (parent ? parent->children : roots).push_back(&object.transformComponent);
  // Set directly, with no propagation, because the new object has no components or children to
  // tell yet.
  object.activeInHierarchy = !parent || parent->gameObject().activeInHierarchy;
  object.transformComponent.TellParent();
  return object;
}

GameObject& Scene::Instantiate(const SceneTemplate& recipe, Vector3 position, Quaternion rotation,
                               Transform* parent) {
  // Outside a load, behaviours the recipe attaches to active objects run OnCreate in here, before
  // the parent and pose below are set.
  GameObject& root = recipe(*this);
  root.transform().SetParent(parent, false);
  root.transform().SetPosition(position);
  root.transform().SetRotation(rotation);
  return root;
}

// Marks the whole subtree at once, so its behaviours take no further steps this frame, while the
// memory and the OnDisable and OnDestroy callbacks wait for FlushDestroyed. A repeated call does
// nothing.
void Scene::Destroy(GameObject& object) {
  if (object.destroyQueued) return;
  object.destroyQueued = true;
  if (TransformWatcher* watcher = object.transform().watcher) watcher->OnHierarchyChanged();
  object.transform().TellParent();
  for (const auto& c : object.components)
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->destroyQueued = true;
  for (Transform* child : object.transform().Children()) Destroy(child->gameObject());
  objectsToDestroy.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    if (b->destroyQueued) return;
    b->destroyQueued = true;
  }
  // A plain component has no queued flag and can be listed twice; FlushDestroyed then relies on
  // the handle reading null once the component is gone.
  componentsToDestroy.emplace_back(&component);
}

// Visits parents before children: roots A (with children B, C) and D come out as A, B, C, D. An
// inactive or queued object hides its whole subtree, and `visit` ends the walk by returning false.
// The stack holds raw pointers, so `visit` may queue objects with Destroy but must not free them.
void Scene::Walk(const std::function<bool(GameObject&)>& visit) const {
  // Explicit stack in scene order: children pushed in reverse so the first child comes out first.
  std::vector<Transform*> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    GameObject& o = t->gameObject();
    if (!o.activeSelf || o.destroyQueued) continue;
    if (!visit(o)) return;
    stack.insert(stack.end(), t->children.rbegin(), t->children.rend());
  }
}

// Finds the first match in scene order among active objects that are not queued for destruction.
GameObject* Scene::Find(std::string_view name) const {
  GameObject* found = nullptr;
  Walk([&](GameObject& o) {
    if (o.Name() == name) found = &o;
    return found == nullptr;
  });
  return found;
}

int Scene::DefineLayer(std::string_view name) {
  // Defining a name twice returns the same index, so independent code can ask for a layer without
  // coordinating.
  if (const int existing = NameToLayer(name); existing >= 0) return existing;
  assert(layerNames.size() < 32 && "At most 32 layers: layer masks are 32-bit");
  layerNames.emplace_back(name);
  return static_cast<int>(layerNames.size()) - 1;
}

int Scene::NameToLayer(std::string_view name) const {
  for (std::size_t i = 0; i < layerNames.size(); ++i)
    if (layerNames[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& Scene::LayerToName(int layer) const {
  // The function returns a reference, so an unknown index needs a string that outlives the call.
  static const std::string none;
  return layer >= 0 && layer < static_cast<int>(layerNames.size()) ? layerNames[layer] : none;
}

void Scene::EndLoad() {
  // Cleared first, so behaviours added by the creation steps below are created at once in Attach
  // instead of being deferred.
  loading = false;
  // Index loop: creation steps may add behaviours, which then run their steps inside AddComponent.
  for (std::size_t i = 0; i < behaviours.size(); ++i) {
    Behaviour* b = behaviours[i];
    // Entries are null where a behaviour was destroyed during the load. Inactive ones are left for
    // PropagateActivation.
    if (!b || b->created || b->destroyQueued || !b->gameObject().ActiveInHierarchy()) continue;
    b->created = true;
    b->OnCreate();
    if (b->enabled && b->gameObject().ActiveInHierarchy()) b->OnEnable();
  }
}

void Scene::AddStage(EFrameStage stage, FrameStage& service, int order) {
  std::vector<PlacedStage>& list = stages[static_cast<std::size_t>(stage)];
  const auto same = [&](const PlacedStage& placed) { return placed.Service == &service; };
  // A service is listed once per stage; adding it again is ignored, even with another order.
  if (std::any_of(list.begin(), list.end(), same)) return;
  // Inserts before the first larger order, so equal orders run in the order they were added: a new
  // 0 in the list 0, 0, 10 lands third.
  const auto after = std::find_if(list.begin(), list.end(),
                                  [&](const PlacedStage& placed) { return placed.Order > order; });
  list.insert(after, {&service, order});
}

void Scene::RemoveStage(FrameStage& service) {
  for (auto& list : stages)
    std::erase_if(list, [&](const PlacedStage& placed) { return placed.Service == &service; });
}

// The steps mask is read here once, after OnAttach, so it must be set by then to have an effect on
// these lists.
void Scene::RegisterBehaviour(Behaviour& behaviour) {
  behaviours.push_back(&behaviour);
  unstarted.push_back(&behaviour);
  if (behaviour.steps & Behaviour::UPDATE) updaters.push_back(&behaviour);
  if (behaviour.steps & Behaviour::LATE_UPDATE) lateUpdaters.push_back(&behaviour);
  if (behaviour.steps & Behaviour::FIXED_UPDATE) fixedUpdaters.push_back(&behaviour);
}

void Scene::RunBehaviourStep(std::vector<Behaviour*>& list, void (Behaviour::*step)()) {
  // Only behaviours that existed when the step began take part; new ones act from the next frame.
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The entry is copied out before the call, because a step that adds behaviours can reallocate
    // the list. Destroyed entries turn null in place, which keeps the index and `count` valid.
    Behaviour* b = list[i];
    if (b && b->started && !b->destroyQueued && b->IsActiveAndEnabled()) (b->*step)();
  }
}

// Runs after the fixed steps, so a new behaviour gets its first Update in the frame it starts but
// its first FixedUpdate no earlier than the next frame. Inactive or disabled ones stay listed
// until they can start.
void Scene::StartNewBehaviours() {
  const std::size_t count = unstarted.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = unstarted[i];
    if (b && !b->started && !b->destroyQueued && b->IsActiveAndEnabled()) {
      b->started = true;
      b->Start();
    }
  }
  // Start steps may have added behaviours (they wait for the next frame) or destroyed some.
  std::erase_if(unstarted, [](const Behaviour* b) { return !b || b->started; });
}

// Spends the accumulated time in whole steps and carries the rest over: with a step of 0.02 s,
// 0.05 s gives two steps and leaves 0.01 s. FixedDeltaTime must be above zero, or the loop would
// not end.
void Scene::RunFixedSteps() {
  const float fixed = time.FixedDeltaTime;
  const float frameDelta = time.DeltaTime;
  while (fixedAccumulator >= fixed) {
    fixedAccumulator -= fixed;
    time.InFixedStep = true;
    // Code that reads DeltaTime inside a fixed step gets the fixed length; the frame's own delta
    // is put back after each step.
    time.DeltaTime = fixed;
    RunBehaviourStep(fixedUpdaters, &Behaviour::FixedUpdate);
    const auto& physics = stages[static_cast<std::size_t>(EFrameStage::PHYSICS)];
    for (std::size_t i = 0; i < physics.size(); ++i) physics[i].Service->RunStage(*this, fixed);
    time.InFixedStep = false;
    time.DeltaTime = frameDelta;
  }
}

void Scene::RunFrame(float unscaledDelta) {
  time.UnscaledDeltaTime = unscaledDelta;
  // The cap applies before the time scale: 0.5 s with a maximum of 0.1 s and a scale of 2 gives
  // 0.2 s. It limits how many fixed steps a long stall can cause, and a negative delta counts as
  // 0.
  time.DeltaTime = std::clamp(unscaledDelta, 0.0f, time.MaximumDeltaTime) * time.TimeScale;
  time.Time += time.DeltaTime;
  ++time.FrameCount;
  // Copied before any stage runs, so a wait begun early in this frame records this frame's number
  // and cannot end in step 4 of the same frame.
  routines.Frame = time.FrameCount;
  routines.Time = time.Time;
  routines.FrameDelta = time.DeltaTime;
  const auto run = [this](EFrameStage stage) {
    // Index loop: a stage may add another (which then runs in this pass if placed after it).
    const auto& list = stages[static_cast<std::size_t>(stage)];
    for (std::size_t i = 0; i < list.size(); ++i) list[i].Service->RunStage(*this, time.DeltaTime);
  };

  run(EFrameStage::INPUT);             // 1
  fixedAccumulator += time.DeltaTime;  // 2
  RunFixedSteps();
  StartNewBehaviours();  // 3
  RunBehaviourStep(updaters, &Behaviour::Update);
  routines.ResumeFrame();                                  // 4
  run(EFrameStage::TWEENS);                                // 5
  RunBehaviourStep(lateUpdaters, &Behaviour::LateUpdate);  // 6
  run(EFrameStage::RENDER);                                // 7
  routines.ResumeEndOfFrame();                             // 8
  // Last, so objects destroyed during the frame stay in memory through rendering and the
  // end-of-frame routines.
  FlushDestroyed();                                        // 9
}

void Scene::FlushDestroyed() {
  // Destruction steps may queue more; loop until nothing is left.
  while (!objectsToDestroy.empty() || !componentsToDestroy.empty()) {
    // The queue is moved out because callbacks may queue more; those go into the emptied member
    // and are picked up by the next round.
    auto components = std::move(componentsToDestroy);
    componentsToDestroy.clear();
    for (auto& c : components)
      if (Component* component = c.Get()) DestroyComponentNow(*component);
    auto queued = std::move(objectsToDestroy);
    objectsToDestroy.clear();
    for (auto& o : queued)
      if (GameObject* object = o.Get()) DestroyNow(*object);
  }
  // The nulled entries are removed here, once the frame's passes over these lists have finished.
  std::erase(behaviours, nullptr);
  for (auto* list : {&updaters, &lateUpdaters, &fixedUpdaters, &unstarted})
    std::erase(*list, nullptr);
}

// The order is OnDisable, routines stopped, OnDestroy, then removal from the lists, so both
// callbacks still see a complete component with its owner. A behaviour that was never created gets
// neither.
void Scene::DestroyComponentNow(Component& component) {
  GameObject& owner = component.gameObject();
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    if (b->created && b->enabled && owner.ActiveInHierarchy() && !tearingDown) b->OnDisable();
    routines.StopOwnedBy(b);
    if (b->created) b->OnDestroy();
    // Replaced by null instead of erased, since this can happen while a loop is walking the list
    // by index.
    std::replace(behaviours.begin(), behaviours.end(), static_cast<Behaviour*>(b),
                 static_cast<Behaviour*>(nullptr));
    if (!tearingDown) {  // no step runs again while the scene comes down
      for (auto* list : {&updaters, &lateUpdaters, &fixedUpdaters, &unstarted})
        std::replace(list->begin(), list->end(), static_cast<Behaviour*>(b),
                     static_cast<Behaviour*>(nullptr));
    }
  }
  if (component.RenderRole() == Component::ERenderRole::MESH_RENDERER)
    std::erase(meshRenderers, &component);
  else if (component.RenderRole() == Component::ERenderRole::CAMERA)
    std::erase(cameras, &component);
  // Frees the component, so neither `component` nor the behaviour pointer may be used after this;
  // RenderRole had to be asked above.
  std::erase_if(owner.components, [&](const auto& c) { return c.get() == &component; });
  // The argument is true for a removal, and false where a component is added or toggled.
  if (TransformWatcher* watcher = owner.transform().watcher) watcher->OnComponentsChanged(true);
}

void Scene::DestroyNow(GameObject& object) {
  // Children first, last child first, so each tree comes down from its leaves.
  while (!object.transform().children.empty())
    DestroyNow(object.transform().children.back()->gameObject());
  while (!object.components.empty()) DestroyComponentNow(*object.components.back());
  // Needs the parent alive, which the children-first order ensures.
  object.transform().Detach();
  object.MarkDestroyed();
  // Frees the object; `object` is a dangling reference from here on.
  std::erase_if(objects, [&](const auto& o) { return o.get() == &object; });
}

void Scene::MissingService(const std::type_info& type, const char* hint) {
  int status = 0;
  // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
  // fails, the raw type name is logged instead.
  const std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  const std::string name = status == 0 && readable ? readable.get() : type.name();
  Debug::LogError("No " + name + " service on this scene: " +
                  (hint ? std::string(hint)
                        : "construct one for the scene (or call Scene::SetService) before this "
                          "runs"));
  // Does not return, so callers need no fallback for a missing service.
  std::abort();
}
