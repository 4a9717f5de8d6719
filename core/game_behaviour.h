// The two bases of behaviours wired to the game's model: GameBehaviour (every screen derives from
// it) and GameBehaviourSingleton<T>. Both receive the GameModel through Initialize, which then
// calls the derived class's OnInitialize. Main thread; the game controller calls Initialize during
// its start-up.
#pragma once

#include <string>

#include "core/singleton.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace Code::Game {
class GameModel;
}

namespace Code::Game::Base {

class GameBehaviour : public Behaviour {
 public:
  virtual Vector3 Position() const { return transform().Position(); }
  virtual void SetPosition(Vector3 p) { transform().SetPosition(p); }
  virtual Vector3 LocalPosition() const { return transform().LocalPosition(); }
  virtual void SetLocalPosition(Vector3 p) { transform().SetLocalPosition(p); }
  virtual Quaternion Rotation() const { return transform().Rotation(); }
  virtual void SetRotation(Quaternion q) { transform().SetRotation(q); }
  virtual void HandleUpdate() {}
  virtual void HandleFixedUpdate() {}
  virtual void HandleLateUpdate() {}

  /// Stores the model (also when none, after a warning) and calls OnInitialize. The warning keeps
  /// the words it has always had, from when the bases held the controller itself.
  void Initialize(GameModel* model) {
    if (!model) Debug::LogWarning("Initializing: " + Name() + "but GameController == null");
    Model = model;
    OnInitialize();
  }

 protected:
  GameBehaviour() = default;
  virtual void OnInitialize() = 0;
  Code::Game::GameModel* Model = nullptr;
};

template <class T>
class GameBehaviourSingleton : public Util::Singleton<T> {
 public:
  virtual Vector3 Position() const { return this->transform().Position(); }
  virtual void SetPosition(Vector3 p) { this->transform().SetPosition(p); }
  virtual void HandleUpdate() {}
  virtual void HandleFixedUpdate() {}
  virtual void HandleLateUpdate() {}

  void Initialize(GameModel* model) {
    if (!model) Debug::LogWarning("Initializing: " + this->Name() + "but GameController == null");
    Model = model;
    OnInitialize();
  }

 protected:
  GameBehaviourSingleton() = default;
  virtual void OnInitialize() = 0;
  Code::Game::GameModel* Model = nullptr;
};

}  // namespace Code::Game::Base
