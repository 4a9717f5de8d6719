// Singleton<T>: a scene behaviour of which the game keeps one instance per type, reached through
// T::Instance(). The slot is class-wide per T; the registered object is held by a handle, so a
// destroyed instance reads as none and the next lookup searches the scene or makes a new object.
#pragma once

#include "platform/handle.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace Code::Game::Util {

template <class T>
class Singleton : public Behaviour {
 public:
  /// The registered instance; searches the loaded scene, or creates a new object, when there is
  /// none (or the registered one was destroyed). Never yields none while a scene is loaded.
  static T& Instance() {
    if (!_instance) {
      Scene* scene = Scene::Active();
      assert(scene && "Singleton::Instance needs a loaded scene; create the Scene first");
      _instance = scene->FindObjectOfType<T>();
      if (!_instance) _instance = &scene->CreateObject().AddComponent<T>();
    }
    return *_instance;
  }

  /// The registered instance without searching or creating; for tests and diagnostics.
  static T* Registered() { return _instance.Get(); }

 protected:
  Singleton() = default;

  /// Registration at creation: the last created instance wins; an earlier one is left alone.
  void OnCreate() override {
    if (!scene().IsPlaying()) return;
    _instance = dynamic_cast<T*>(this);
  }

 private:
  static inline Handle<T> _instance;
};

}  // namespace Code::Game::Util
