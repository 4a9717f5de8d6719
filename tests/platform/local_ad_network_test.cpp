// The local test ad network on a bare scene with the interface toolkit: loading after the delay,
// the modes (no fill, fail, complete at once), the full-screen advert with its countdown, SKIP and
// CLOSE tapped through the pointer, the reload after a show, and listeners leaving mid-notify.
#include "platform/local/local_ad_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace {

// Runs the test ad network frame by frame on a scene with the interface's input and render stages,
// and compares what it tells its listeners with its own state. Make starts a network with the
// chosen settings and attaches the journal. Run and RunFrame advance the scene in steps of a
// sixtieth of a second, so delays and countdowns pass without real waiting. Tap goes through the
// pointer and the interface, so a button counts as pressed just when the player could have reached
// it.
constexpr float Frame = 1.0f / 60;

/// Writes down every notification as one line, with the frame it came in.
struct Journal : AdListener {
  // Must be set before the first notification, because Note reads the frame count through it.
  Scene* scene = nullptr;
  std::vector<std::string> lines;
  void Note(const std::string& line) {
    lines.push_back(line + " @" + std::to_string(scene->Time().FrameCount));
  }
  void OnPlacementReady(std::string_view id) override { Note("ready " + std::string(id)); }
  void OnAdError(std::string_view message) override { Note("error " + std::string(message)); }
  void OnVideoStarted(std::string_view id) override { Note("started " + std::string(id)); }
  void OnVideoFinished(std::string_view id, EShowResult result) override {
    Note("finished " + std::string(id) + " " + ToString(result));
  }
  /// The journal's lines without their frames.
  std::vector<std::string> Plain() const {
    std::vector<std::string> out;
    // Cuts at the first " @", so "ready rewardedVideo @31" becomes "ready rewardedVideo".
    for (const std::string& l : lines) out.push_back(l.substr(0, l.find(" @")));
    return out;
  }
};

class LocalAdNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.AddStage(EFrameStage::INPUT, ui.InputStage());
    scene.AddStage(EFrameStage::RENDER, ui.RenderStage());
  }
  void TearDown() override {
    // The stages come from ui, which is destroyed before the scene, so they are taken off while
    // both still exist.
    scene.RemoveStage(ui.InputStage());
    scene.RemoveStage(ui.RenderStage());
  }
  void Make(LocalAdSettings settings) {
    network = std::make_unique<LocalAdNetwork>(scene, settings);
    journal.scene = &scene;
    // Added before Initialize, so that nothing told during the start is missed.
    network->AddListener(journal);
    network->Initialize("4817305", true);
  }
  void Run(float seconds) {
    // Adding a half before the cut rounds to the nearest frame: 0.25 s is 15 frames and 2.9 s is
    // 174. Without it, a product just under a whole number would lose a frame.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) RunFrame();
  }
  void RunFrame() {
    // The input is not registered on the scene here, so its frame is begun by hand; otherwise the
    // press and release edges of the last frame would linger.
    input.BeginFrame();
    scene.RunFrame(Frame);
  }
  /// A finger down and up again on the middle of the button named `name`.
  void Tap(std::string_view name) {
    Button* button = ui.FindButton(name);
    // A failed assertion returns from Tap alone, and the calling test carries on.
    ASSERT_NE(button, nullptr) << name;
    const UIRect box = button->GetComponent<RectTransform>()->ScreenRect();
    const Vector2 at{box.X + box.Width / 2, box.Y + box.Height / 2};
    // Press and release get a frame each, so the interface sees the finger held and then lifted. A
    // tap therefore also moves scene time on by two frames.
    input.BeginFrame();
    input.SetPointer(true, at);
    scene.RunFrame(Frame);
    input.BeginFrame();
    input.SetPointer(false, at);
    scene.RunFrame(Frame);
  }

  LogCapture log;
  Scene scene;
  Input input;
  // Declared after the scene and the input it is built on. The network comes later still, so it is
  // destroyed before all three.
  UISystem ui{scene, input};
  std::unique_ptr<LocalAdNetwork> network;
  Journal journal;
};

TEST_F(LocalAdNetworkTest, APlacementIsReadyInTheFrameItsDelayRunsOut) {
  Make({ETestAdMode::NORMAL, 0.5f});
  EXPECT_TRUE(network->IsInitialized());
  // Stays -1 if the advert is not ready within 60 frames, one second, and the expected journal
  // line then cannot match.
  std::int64_t readyFrame = -1;
  for (int frame = 0; frame < 60 && readyFrame < 0; ++frame) {
    RunFrame();
    if (network->IsReady("rewardedVideo")) readyFrame = scene.Time().FrameCount;
  }
  // Half a second is 30 frames; the margin of one and a half accepts frames 29 to 31, which
  // absorbs float rounding in the summed time.
  EXPECT_NEAR(scene.Time().Time, 0.5, 1.5 * Frame);
  ASSERT_EQ(journal.lines,
            std::vector<std::string>{"ready rewardedVideo @" + std::to_string(readyFrame)})
      << "told in the frame it became ready";
  EXPECT_FALSE(network->IsReady("banner")) << "a placement the game never set up";
  network->Initialize("1111111", false);
  EXPECT_EQ(network->GameId(), "4817305") << "a second start is ignored";
}

TEST_F(LocalAdNetworkTest, ModesWithoutAnAdvertOnScreen) {
  struct Case {
    ETestAdMode mode;
    bool ready;
    std::vector<std::string> afterShow;
  };
  // The first line of each list comes from loading, during Run; the rest come from Show. Every
  // list ends with a finish, even where no advert could be played.
  const Case cases[] = {
      {ETestAdMode::NO_FILL,
       false,
       {"error No fill for placement rewardedVideo", "error Placement rewardedVideo is not ready",
        "finished rewardedVideo failed"}},
      {ETestAdMode::FAIL,
       true,
       {"ready rewardedVideo", "started rewardedVideo",
        "error The test advert for rewardedVideo could not be played",
        "finished rewardedVideo failed"}},
      {ETestAdMode::AT_ONCE,
       true,
       {"ready rewardedVideo", "started rewardedVideo", "finished rewardedVideo completed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.mode));
    journal.lines.clear();
    Make({c.mode, 0.2f});
    Run(3);  // no fill is told once, not at every retry
    EXPECT_EQ(network->IsReady("rewardedVideo"), c.ready);
    network->Show("rewardedVideo");
    EXPECT_EQ(journal.Plain(), c.afterShow) << "all of it inside Show";
    EXPECT_FALSE(network->IsShowing());
    EXPECT_EQ(scene.FindObjectOfType<Canvas>(), nullptr) << "nothing drawn";
    // No frame has run since Show, so the 0.2 s delay cannot have passed again.
    EXPECT_FALSE(network->IsReady("rewardedVideo")) << "the next advert loads first";
    network->RemoveListener(journal);
    network.reset();
  }
}

TEST_F(LocalAdNetworkTest, TheAdvertCoversTheScreenCountsDownAndEndsBySkipOrClose) {
  Make({ETestAdMode::NORMAL, 0.2f, 3});
  // A button of the game under the advert, which must not take the taps meant for the advert.
  Canvas& game = Canvas::Create(scene, "Game");
  RectTransform& under = CreateUIObject(scene, "GameButton", game.GetComponent<RectTransform>());
  // Fills its parent, so a tap that slipped through the advert would land on this button and be
  // counted.
  under.Stretch();
  under.gameObject().AddComponent<Image>();
  int gameTaps = 0;
  under.gameObject().AddComponent<Button>().AddListener([&] { ++gameTaps; });
  Run(0.3f);
  ASSERT_TRUE(network->IsReady("rewardedVideo"));

  network->Show("rewardedVideo");
  EXPECT_TRUE(network->IsShowing());
  EXPECT_FALSE(network->IsReady("rewardedVideo")) << "not ready while shown";
  RunFrame();
  GameObject* top = ui.RaycastTop({540, 960});
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->Name(), "AdPicture") << "the advert is on top of the game";
  const Text* countdown = scene.Find("AdCountdown")->GetComponent<Text>();
  EXPECT_EQ(countdown->GetText(), "Reward in 3");
  EXPECT_EQ(ui.FindButton(LocalAdNetwork::CloseButtonName), nullptr) << "no CLOSE yet";

  Tap(LocalAdNetwork::SkipButtonName);
  EXPECT_EQ(journal.Plain().back(), "finished rewardedVideo skipped");
  EXPECT_FALSE(network->IsShowing());
  RunFrame();
  EXPECT_EQ(scene.Find("TestAdvert"), nullptr) << "taken down at the end of the frame";
  // With the frame above this makes 16 frames since the skip, past the 12 that the 0.2 s delay
  // needs.
  Run(0.25f);
  ASSERT_TRUE(network->IsReady("rewardedVideo")) << "loaded again after the delay";

  network->Show("rewardedVideo");
  // The countdown shows the remaining time rounded up: about 0.1 s left still reads 1. The next
  // 0.2 s carries it past zero.
  Run(2.9f);
  EXPECT_EQ(scene.Find("AdCountdown")->GetComponent<Text>()->GetText(), "Reward in 1");
  Run(0.2f);
  EXPECT_EQ(scene.Find("AdCountdown")->GetComponent<Text>()->GetText(), "Reward earned!");
  EXPECT_EQ(ui.FindButton(LocalAdNetwork::SkipButtonName), nullptr) << "SKIP gives way";
  Tap(LocalAdNetwork::CloseButtonName);
  EXPECT_EQ(journal.Plain().back(), "finished rewardedVideo completed");
  EXPECT_EQ(gameTaps, 0) << "no tap went through the advert";
  // Journal lines carry their frame, so a finish told twice in one frame would count as 2.
  EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), journal.lines.back()), 1);
}

/// Leaves the network when it hears that a video finished, as the offer button does once it hides.
struct LeavingListener : Journal {
  AdNetwork* network = nullptr;
  void OnVideoFinished(std::string_view id, EShowResult result) override {
    Journal::OnVideoFinished(id, result);
    // The network is still telling its listeners when this runs, so its pass over them has to
    // survive one being removed.
    network->RemoveListener(*this);
  }
};

TEST_F(LocalAdNetworkTest, AListenerMayLeaveWhileItIsBeingTold) {
  // With no delay, the single frame run below is enough to make the placement ready.
  Make({ETestAdMode::AT_ONCE, 0});
  LeavingListener leaving;
  leaving.scene = &scene;
  leaving.network = network.get();
  network->AddListener(leaving);
  network->AddListener(leaving);  // once only
  EXPECT_EQ(network->ListenerCount(), 2u);
  RunFrame();
  network->Show("rewardedVideo");
  EXPECT_EQ(leaving.Plain().back(), "finished rewardedVideo completed");
  EXPECT_EQ(journal.Plain().back(), "finished rewardedVideo completed") << "the others still hear";
  EXPECT_EQ(network->ListenerCount(), 1u);
  network->Show("rewardedVideo");  // not ready yet: told as an error and a failed finish
  EXPECT_EQ(leaving.Plain().back(), "finished rewardedVideo completed") << "gone";
  EXPECT_EQ(journal.Plain().back(), "finished rewardedVideo failed");
}

TEST(TestAdModeTest, NamesReadBackAndOthersAreRefused) {
  for (const ETestAdMode mode :
       {ETestAdMode::NORMAL, ETestAdMode::FAIL, ETestAdMode::NO_FILL, ETestAdMode::AT_ONCE})
    EXPECT_EQ(ParseTestAdMode(ToString(mode)), mode);
  // The match is exact, capitals included. An unknown name gives nullopt instead of falling back
  // to a mode, so a caller can tell a bad name from a chosen one.
  EXPECT_EQ(ParseTestAdMode("Normal"), std::nullopt);
  EXPECT_EQ(ParseTestAdMode(""), std::nullopt);
}

}  // namespace
