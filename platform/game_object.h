// A scene object: name, tag, layer, active flag, transform and components. Created and owned by the
// Scene (Scene::CreateObject); destroyed through Scene::Destroy at the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/transform.h"

class GameObject : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  const std::string& Name() const { return name; }
  void SetName(std::string n) { name = std::move(n); }
  const std::string& Tag() const { return tag; }
  void SetTag(std::string t) { tag = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag == t; }
  /// Layer index; names map to indices through Scene::NameToLayer.
  int Layer() const { return layer; }
  void SetLayer(int l) { layer = l; }

  bool ActiveSelf() const { return activeSelf; }
  /// Active itself and every ancestor active (kept up to date as objects are (de)activated and
  /// moved).
  bool ActiveInHierarchy() const { return activeInHierarchy; }
  /// Activating runs creation and enable steps of the behaviours that become active; deactivating
  /// runs their disable steps and stops the routines they own.
  void SetActive(bool active);

  Transform& transform() { return transformComponent; }
  const Transform& transform() const { return transformComponent; }
  Scene& scene() const { return *owningScene; }
  /// True once Scene::Destroy was called on it (it is still alive until the end of the frame).
  bool IsDestroyQueued() const { return destroyQueued; }

  /// Adds a component built from `args`. A behaviour on an active object runs its creation and
  /// enable steps inside this call; its start step comes before its first frame step.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    if constexpr (std::is_base_of_v<Behaviour, T>) ref.steps = BehaviourSteps<T>();
    Attach(std::move(component));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsQueued(*c)) return t;
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsQueued(*c)) found.push_back(t);
    return found;
  }

  /// Depth first through this object and its descendants; `includeInactive` also visits inactive
  /// ones.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transformComponent.Children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

 private:
  friend class Scene;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component);
  static bool IsQueued(const Component& c);
  void PropagateActivation(bool becameActive);
  /// Takes activeInHierarchy from the parent again, and down the subtree as far as it changes.
  void UpdateActiveInHierarchy();

  Scene* owningScene;
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool activeSelf = true;
  bool activeInHierarchy = true;
  bool destroyQueued = false;
  Transform transformComponent;
  std::vector<std::unique_ptr<Component>> components;
};

template <class T>
T* Component::GetComponent() const {
  return owner->GetComponent<T>();
}
