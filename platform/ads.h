// The ad network: rewarded and other video placements that a game initialises once with its game
// identifier, asks about (initialised? placement ready?) and shows, hearing back through listeners
// (placement ready, error, video started, video finished with its result). The application owns
// one network per scene and registers it; game code reaches it through
// scene.TryService<AdNetwork>(). Notifications arrive on the main thread: from the network's frame
// stage or inside Show itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Scene;

/// How a shown video ended. Only COMPLETED earns a reward.
enum class EShowResult { FAILED, SKIPPED, COMPLETED };

const char* ToString(EShowResult result);

/// Receives the network's notifications. A listener removes itself before it goes away (a
/// behaviour does it when disabled); it may add or remove listeners, itself included, while it is
/// being notified.
class AdListener {
 public:
  virtual ~AdListener() = default;
  virtual void OnPlacementReady(std::string_view placementId) = 0;
  virtual void OnAdError(std::string_view message) = 0;
  virtual void OnVideoStarted(std::string_view placementId) = 0;
  virtual void OnVideoFinished(std::string_view placementId, EShowResult result) = 0;
};

/// What a game needs of an ad network. Any client that offers these operations can stand behind
/// this header; this build has the local test network (platform/local/local_ad_network.h).
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  static constexpr const char* MissingServiceHint =
      "construct an ad network for the scene (app/game_world.cpp makes the local one)";

  /// Starts the network for `gameId`; `testMode` asks for test adverts only. Results come later
  /// as notifications; a second call is ignored.
  virtual void Initialize(std::string_view gameId, bool testMode) = 0;
  virtual bool IsInitialized() const = 0;
  /// True while `placementId` has a video loaded and nothing is being shown.
  virtual bool IsReady(std::string_view placementId) const = 0;
  /// Shows the placement's video. Listeners hear "started" and, when it ends, "finished" with the
  /// result; a placement that is not ready is reported as an error and a FAILED finish at once.
  virtual void Show(std::string_view placementId) = 0;

  void AddListener(AdListener& listener);
  void RemoveListener(AdListener& listener);
  std::size_t ListenerCount() const { return listeners.size(); }

 protected:
  /// Registers this network as `scene`'s service, and unregisters it.
  void Register(Scene& scene);
  void Unregister();

  // Notify every listener, on a copy of the list: one removed meanwhile is skipped.
  void NotifyReady(std::string_view placementId);
  void NotifyError(std::string_view message);
  void NotifyStarted(std::string_view placementId);
  void NotifyFinished(std::string_view placementId, EShowResult result);

 private:
  template <class Call>
  void Notify(const Call& call);
  bool IsListening(const AdListener* listener) const;

  Scene* registeredOn = nullptr;
  std::vector<AdListener*> listeners;
};
