// The scene and its frame loop. The scene owns every scene object, the routine scheduler and the
// clock; the application owns the scene and calls RunFrame once per frame. One frame, in order:
//   1. input stages (pointer sampled, UI events routed);
//   2. fixed steps while the accumulator holds one (0.02 s): every behaviour's FixedUpdate, then
//   the
//      physics stages (one step and that step's contact and trigger reports);
//   3. Start of behaviours new since the last frame, then every behaviour's Update;
//   4. routines resume (time, next-frame, polled and routine waits);
//   5. tween stages;  6. every behaviour's LateUpdate;  7. render stages (none headless);
//   8. end-of-frame waits resume (screen capture);  9. deferred destruction.
// Time is scaled game time; the frame delta is clamped to 0.1 s so a stall cannot explode physics.
// Objects created during a frame take part from the next one. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/game_object.h"
#include "platform/routine.h"

/// The clock of one scene. Seconds throughout.
struct FrameTime {
  double Time = 0;              // scaled game time since the scene began
  float DeltaTime = 0;          // scaled duration of this frame (fixed step inside FixedUpdate)
  float UnscaledDeltaTime = 0;  // the frame's duration before scaling and clamping
  float TimeScale = 1;
  float FixedDeltaTime = 0.02f;
  float MaximumDeltaTime = 0.1f;
  std::int64_t FrameCount = 0;
  bool InFixedStep = false;
};

/// Where a service plugs into the frame: input sampling, physics, tweens and drawing.
enum class EFrameStage { INPUT, PHYSICS, TWEENS, RENDER, COUNT };

/// A service run at one stage of every frame (PHYSICS: once per fixed step, with the fixed delta).
class FrameStage {
 public:
  virtual ~FrameStage() = default;
  virtual void RunStage(Scene& scene, float deltaTime) = 0;
};

/// Where a stage runs among the others of its frame stage: lower first, equal ones in the order
/// they were added. Services pass theirs when they register themselves.
namespace StageOrder {
constexpr int First = -100;  // Input's frame begins (last frame's edges cleared)
constexpr int Source = -50;  // the window's events; the interface's layout before drawing
constexpr int Normal = 0;    // the script, the audio clock, physics, tweens, the renderer
constexpr int Last = 100;    // the interface's pointer routing, once every source has written
}  // namespace StageOrder

/// Builds a fresh object tree and returns its root: the scene's form of a template.
using SceneTemplate = std::function<GameObject&(Scene&)>;

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// The loaded scene: the newest live one. Singletons search it (there is one per run of the
  /// game).
  static Scene* Active();

  GameObject& CreateObject(std::string name = "New Game Object", Transform* parent = nullptr);
  /// Builds `recipe`'s tree, moves its root under `parent` and places it at a world pose.
  GameObject& Instantiate(const SceneTemplate& recipe, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  /// Queues the object and its descendants for destruction at the end of this frame.
  void Destroy(GameObject& object);
  void Destroy(Component& component);

  /// Root objects in scene order.
  const std::vector<Transform*>& Roots() const { return roots; }
  /// Every mesh renderer and camera in the scene, in the order they were added (inactive ones too;
  /// a renderer skips those), kept as components come and go.
  const std::vector<const Component*>& MeshRenderers() const { return meshRenderers; }
  const std::vector<const Component*>& Cameras() const { return cameras; }

  /// The first component of type T on an active object, depth first in scene order; nullptr if
  /// none.
  template <class T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    Walk([&](GameObject& o) {
      found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }

  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> found;
    Walk([&](GameObject& o) {
      for (T* t : o.GetComponents<T>()) found.push_back(t);
      return true;
    });
    return found;
  }

  /// An active object named `name`, depth first; nullptr if none.
  GameObject* Find(std::string_view name) const;

  /// Layer names: "Default" is 0; DefineLayer adds a name once and returns its index.
  int DefineLayer(std::string_view name);
  /// The layer's index, or -1 for a name that was never defined.
  int NameToLayer(std::string_view name) const;
  const std::string& LayerToName(int layer) const;

  /// Scene loading: while loading, added behaviours wait; EndLoad runs the creation and enable
  /// steps of every active one in creation order, so each creation step finds the whole scene in
  /// place.
  void BeginLoad() { loading = true; }
  void EndLoad();
  bool IsLoading() const { return loading; }

  /// Engine services of this scene (settings store, device, physics world, tweens, UI, audio, ...),
  /// one per type, owned by the application and registered here so behaviours can reach them.
  template <class T>
  void SetService(T* service) {
    services[std::type_index(typeid(T))] = service;
  }
  /// Every engine service is found two ways, and only these. TryService: the service, or nullptr
  /// when the application made none (the caller then does without it).
  template <class T>
  T* TryService() const {
    const auto it = services.find(std::type_index(typeid(T)));
    return it == services.end() ? nullptr : static_cast<T*>(it->second);
  }
  /// RequireService: the service, which must be there; a missing one is a wiring fault that stops
  /// the run with a message naming the type and what to add (T::MissingServiceHint where given).
  template <class T>
  T& RequireService() const {
    if (T* found = TryService<T>()) return *found;
    if constexpr (requires { T::MissingServiceHint; })
      MissingService(typeid(T), T::MissingServiceHint);
    else
      MissingService(typeid(T), nullptr);
  }

  /// Runs `service` at `stage` of every frame, placed by `order` (see StageOrder). A service
  /// already at that stage keeps its place.
  void AddStage(EFrameStage stage, FrameStage& service, int order = StageOrder::Normal);
  void RemoveStage(FrameStage& service);

  /// Runs one frame of `unscaledDelta` seconds (see the order at the top of this header).
  void RunFrame(float unscaledDelta);

  /// False while editing tools run the scene instead of a player (the game then skips
  /// registration).
  bool IsPlaying() const { return playing; }
  void SetPlaying(bool p) { playing = p; }

  FrameTime& Time() { return time; }
  const FrameTime& Time() const { return time; }
  RoutineScheduler& Routines() { return routines; }
  std::size_t ObjectCount() const { return objects.size(); }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Behaviour;
  /// Visits active objects depth first until `visit` returns false.
  void Walk(const std::function<bool(GameObject&)>& visit) const;
  void RegisterBehaviour(Behaviour& behaviour);
  /// Logs which service is missing and what to add, then aborts (never returns).
  [[noreturn]] static void MissingService(const std::type_info& type, const char* hint);
  void RunFixedSteps();
  void RunBehaviourStep(std::vector<Behaviour*>& list, void (Behaviour::*step)());
  void StartNewBehaviours();
  void FlushDestroyed();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);

  std::vector<std::unique_ptr<GameObject>> objects;
  std::vector<Transform*> roots;
  std::vector<Behaviour*> behaviours;  // creation order; the frame steps run in this order
  // The behaviours with their own step of each kind, and those not started yet (creation order).
  std::vector<Behaviour*> updaters, lateUpdaters, fixedUpdaters, unstarted;
  std::vector<const Component*> meshRenderers, cameras;
  std::vector<Handle<GameObject>> objectsToDestroy;
  std::vector<Handle<Component>> componentsToDestroy;
  std::vector<std::string> layerNames{"Default"};
  struct PlacedStage {
    FrameStage* Service;
    int Order;
  };
  std::array<std::vector<PlacedStage>, static_cast<std::size_t>(EFrameStage::COUNT)> stages;
  FrameTime time;
  double fixedAccumulator = 0;
  RoutineScheduler routines;
  Scene* previousActive;
  bool tearingDown = false;
  bool playing = true;
  bool loading = false;
  std::unordered_map<std::type_index, void*> services;
};
