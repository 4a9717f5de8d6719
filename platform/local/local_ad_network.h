// The local test ad network: our own network that needs no server. It "loads" each placement after
// a configurable delay, shows a full-screen advert drawn with the interface toolkit (a countdown,
// a SKIP button that acts the moment it is touched while it runs, then a CLOSE button that
// earns the reward), and can be told to fail,
// to have no fill, or to complete at once, so every path of a rewarded offer can be played. The
// application owns it (a frame stage for EFrameStage::TWEENS) and registers it as the scene's
// AdNetwork; the advert's countdown runs in scaled game time.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads.h"
#include "platform/handle.h"
#include "platform/scene.h"

class Button;
class Image;
class Text;

/// What the test network does with a placement.
enum class ETestAdMode {
  NORMAL,   // loads after the delay; the advert plays its countdown, SKIP or CLOSE end it
  FAIL,     // loads, but every show fails at once (an error, then a FAILED finish)
  NO_FILL,  // never has an advert: an error after the delay, the placement never gets ready
  AT_ONCE,  // loads after the delay; every show completes at once, with nothing drawn
};

/// "normal", "fail", "no-fill", "at-once"; none for anything else.
std::optional<ETestAdMode> ParseTestAdMode(std::string_view text);
const char* ToString(ETestAdMode mode);

struct LocalAdSettings {
  ETestAdMode Mode = ETestAdMode::NORMAL;
  /// Seconds from initialisation, and from the end of each show, until a placement is ready.
  float LoadDelay = 1.5f;
  /// Seconds the advert counts down before it can be closed with its reward.
  float AdvertSeconds = 5;
  /// The placements the game has set up with the network.
  std::vector<std::string> Placements{"rewardedVideo"};
};

class LocalAdNetwork : public AdNetwork, public FrameStage {
 public:
  /// Registers itself as `scene`'s ad network and adds its TWEENS stage. Construct after the scene
  /// and destroy before it (declare it after the scene).
  LocalAdNetwork(Scene& scene, LocalAdSettings settings = {});
  ~LocalAdNetwork() override;
  LocalAdNetwork(const LocalAdNetwork&) = delete;
  LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

  void Initialize(std::string_view gameId, bool testMode) override;
  bool IsInitialized() const override { return initialized; }
  bool IsReady(std::string_view placementId) const override;
  void Show(std::string_view placementId) override;

  /// Counts the loads and the advert down by `deltaTime` seconds.
  void RunStage(Scene& scene, float deltaTime) override;

  const LocalAdSettings& Settings() const { return settings; }
  const std::string& GameId() const { return gameId; }
  bool TestMode() const { return testMode; }
  /// True while the advert covers the screen.
  bool IsShowing() const { return showing.has_value(); }
  /// Seconds left of the running advert's countdown (0 once it can be closed, or when none).
  float SecondsLeft() const { return showing ? std::max(showing->Remaining, 0.0f) : 0.0f; }

  /// Object names of the advert's buttons, for scripts and tests.
  static constexpr std::string_view SkipButtonName = "AdSkip";
  static constexpr std::string_view CloseButtonName = "AdClose";

 private:
  struct Placement {
    std::string Id;
    float LoadLeft = 0;  // s until loaded
    bool Ready = false;
    bool NoFillReported = false;
  };
  struct Showing {
    std::string PlacementId;
    float Remaining = 0;
    Handle<GameObject> Overlay;
    Handle<Text> Countdown;
    Handle<Image> Progress;
    Handle<Button> Skip;
    Handle<Button> Close;
  };

  Placement* Find(std::string_view placementId);
  const Placement* Find(std::string_view placementId) const;
  void Load(Placement& placement, float deltaTime);
  void Tick(float deltaTime);
  /// Builds the full-screen advert on its own canvas above every other one.
  void BuildOverlay(Showing& show);
  /// Takes the advert down, starts the next load and tells the listeners how it ended.
  void Finish(EShowResult result);

  Scene& scene;
  LocalAdSettings settings;
  std::vector<Placement> placements;
  std::optional<Showing> showing;
  std::string gameId;
  bool testMode = false;
  bool initialized = false;
};
