// Components and behaviours: what a scene object carries. A Behaviour has the engine's steps as
// virtual hooks; the scene calls them in the documented frame order (platform/scene.h).
// Components are owned by their scene object and destroyed with it.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/handle.h"
#include "platform/routine.h"

class GameObject;
class Scene;
class Transform;
struct ContactReport;  // physics contact, defined in platform/physics.h
struct TriggerReport;  // physics trigger entry, defined in platform/physics.h

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *owner; }
  /// False until an object holds the component (while it is being built for AddComponent).
  bool HasObject() const { return owner != nullptr; }
  Transform& transform() const;
  Scene& scene() const;
  const std::string& Name() const;

  template <class T>
  T* GetComponent() const;

  /// What a renderer draws this component as; the scene keeps a list of each kind so planning a
  /// frame never walks the whole tree.
  enum class ERenderRole { NONE, MESH_RENDERER, CAMERA };
  virtual ERenderRole RenderRole() const { return ERenderRole::NONE; }

 protected:
  /// Called once its object holds it (gameObject() works from here on), before any creation step.
  virtual void OnAttach() {}

 private:
  friend class GameObject;
  GameObject* owner = nullptr;
};

/// A component with life-cycle steps. Steps of a behaviour whose object is inactive, or that is
/// disabled, are skipped (the creation step waits until the object is first active).
class Behaviour : public Component {
 public:
  /// At creation: once, when first active (right away for an object that is active).
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  /// Once, before the behaviour's first frame step.
  virtual void Start() {}
  /// Frame step 3, once per frame.
  virtual void Update() {}
  /// Frame step 2, once per fixed step of 0.02 s, before the physics step.
  virtual void FixedUpdate() {}
  /// Frame step 6, after tweens.
  virtual void LateUpdate() {}
  /// When the object or the behaviour is destroyed (end of the frame of the Destroy call).
  virtual void OnDestroy() {}
  /// A physics contact began between this object's collider and another one.
  virtual void OnContact(const ContactReport&) {}
  /// Another collider entered this object's trigger volume, or this collider entered one.
  virtual void OnTriggerEntry(const TriggerReport&) {}

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool enable);

  /// The per-frame steps a behaviour kind has its own version of; the scene calls only those.
  enum EStep : std::uint8_t { UPDATE = 1, LATE_UPDATE = 2, FIXED_UPDATE = 4, ALL_STEPS = 7 };
  /// Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  /// Starts a routine owned by this behaviour; it stops when the object is deactivated or
  /// destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopAllRoutines();

 private:
  friend class GameObject;
  friend class Scene;
  bool enabled = true;
  bool created = false;
  bool started = false;
  bool destroyQueued = false;
  std::uint8_t steps = ALL_STEPS;
};

/// Which of Update, LateUpdate and FixedUpdate `T` declares itself (or a base below Behaviour
/// does). A step declared out of reach (private) counts as declared.
template <class T>
constexpr std::uint8_t BehaviourSteps() {
  using Step = void (Behaviour::*)();
  std::uint8_t steps = 0;
  if constexpr (!requires { &T::Update; })
    steps |= Behaviour::UPDATE;
  else if constexpr (!std::is_same_v<decltype(&T::Update), Step>)
    steps |= Behaviour::UPDATE;
  if constexpr (!requires { &T::LateUpdate; })
    steps |= Behaviour::LATE_UPDATE;
  else if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Step>)
    steps |= Behaviour::LATE_UPDATE;
  if constexpr (!requires { &T::FixedUpdate; })
    steps |= Behaviour::FIXED_UPDATE;
  else if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Step>)
    steps |= Behaviour::FIXED_UPDATE;
  return steps;
}
