// Where a scene object is: local position, rotation and scale under a parent, and the ordered list
// of children. World values are computed from the parent chain on each query (no cache to go
// stale). Owned by its GameObject; the hierarchy links never own anything (the scene owns every
// object). A transform may have one watcher (the interface's RectTransform, which keeps a layout
// cache) that is told of every change to what it caches.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.h"

class GameObject;
class RectTransform;

/// Told when a transform's local values, its place in the hierarchy, its children, or its
/// object's components change. Only RectTransform derives from it.
class TransformWatcher {
 public:
  /// The local position, rotation or scale took a new value.
  virtual void OnTransformChanged() = 0;
  /// The object was (de)activated, moved to another parent or queued for destruction.
  virtual void OnHierarchyChanged() = 0;
  /// A child came, left or was queued for destruction.
  virtual void OnChildrenChanged() = 0;
  /// A component was added, removed (`removed`: its memory is gone) or a behaviour enabled or
  /// disabled, on the object.
  virtual void OnComponentsChanged(bool removed) = 0;

 protected:
  ~TransformWatcher() = default;

 private:
  friend class RectTransform;
  TransformWatcher() = default;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : object(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *object; }

  Transform* Parent() const { return parent; }
  /// Moves this object under `newParent` (nullptr: to the scene's roots), appended as last child.
  /// With `worldPositionStays` the world position, rotation and scale are kept.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children.size()); }
  Transform& GetChild(int index) const { return *children.at(index); }
  const std::vector<Transform*>& Children() const { return children; }
  /// The first direct child named `name`, or nullptr.
  Transform* Find(std::string_view name) const;
  int SiblingIndex() const;

  Vector3 LocalPosition() const { return localPosition; }
  void SetLocalPosition(Vector3 p) { Change(localPosition, p); }
  Quaternion LocalRotation() const { return localRotation; }
  void SetLocalRotation(Quaternion q) { Change(localRotation, q); }
  Vector3 LocalScale() const { return localScale; }
  void SetLocalScale(Vector3 s) { Change(localScale, s); }

  Vector3 Position() const;
  void SetPosition(Vector3 world);
  Quaternion Rotation() const;
  void SetRotation(Quaternion world);
  /// World scale, ignoring any shear from rotated, non-uniformly scaled parents.
  Vector3 LossyScale() const;

  Matrix4 LocalToWorld() const;
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  void Rotate(Vector3 axis, float degrees) {
    SetLocalRotation(localRotation * Quaternion::AngleAxis(degrees, axis));
  }

  /// Grows with every change of the local values or the parent of this transform or any above
  /// it: while it stays the same, so do the world position, rotation and scale (a cheap check for
  /// whoever keeps those).
  std::uint64_t ChainChanges() const {
    std::uint64_t sum = 0;
    for (const Transform* t = this; t; t = t->parent) sum += t->changes;
    return sum;
  }

  TransformWatcher* Watcher() const { return watcher; }
  /// Sets the one watcher (nullptr: none).
  void SetWatcher(TransformWatcher* w) { watcher = w; }

 private:
  friend class GameObject;
  friend class Scene;
  void Detach();
  template <class T>
  void Change(T& value, const T& next) {
    ++changes;
    if (watcher && !(value == next)) {
      value = next;
      watcher->OnTransformChanged();
      return;
    }
    value = next;
  }
  /// Tells the parent's watcher that its children changed.
  void TellParent() const;

  GameObject* object;
  Transform* parent = nullptr;
  std::vector<Transform*> children;
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale = Vector3::One();
  TransformWatcher* watcher = nullptr;
  std::uint64_t changes = 0;
};
