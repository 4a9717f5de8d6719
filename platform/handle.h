// Handles to engine objects (scene objects and their components). A handle's null test turns true
// once the object is destroyed, so no pointer outlives what it points to. The engine owns every
// object; a handle owns nothing but a shared "alive" flag, so it stays safe after its scene is
// gone.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>

/// Base of everything a handle can point at. Not copyable: objects live where the scene put them.
class Object {
 public:
  Object() : alive(std::make_shared<bool>(true)) {}
  virtual ~Object() { *alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// False from the moment the engine destroys the object (end of the frame of the Destroy call).
  bool IsAlive() const { return *alive; }

 protected:
  /// Marks the object dead before its memory goes, so handles read null during its teardown too.
  void MarkDestroyed() { *alive = false; }

 private:
  template <class T>
  friend class Handle;
  std::shared_ptr<bool> alive;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) : ptr(object) {
    if (object) alive = static_cast<const Object*>(object)->alive;
  }
  Handle(T& object) : Handle(&object) {}

  /// The object, or nullptr once it is destroyed (or when the handle is empty).
  T* Get() const { return alive && *alive ? ptr : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const {
    assert(Get() && "Handle used after its object was destroyed; test it first");
    return ptr;
  }
  T& operator*() const { return *operator->(); }

  bool operator==(const Handle& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }

  void Reset() {
    ptr = nullptr;
    alive.reset();
  }

 private:
  std::shared_ptr<const bool> alive;
  T* ptr = nullptr;
};
