// Screen navigation: Open/Close restart the navigation routine, every delay ends in a later
// frame, stopping the outer routine leaves the screen's own sequence running, events and IsOpen.
#include "core/base_ui_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene.h"

namespace {

/// A screen with the common sequences, recording its events and sequence ends with the frame.
class ProbeScreen : public Code::Game::Base::BaseUIController {
 public:
  // The journal is held by reference, so it must outlive the screen.
  explicit ProbeScreen(std::vector<std::string>& j) : journal(j) {}
  // Subscribes to the screen's four events. The fixture calls this before any Open or Close, since
  // events raised earlier would go unrecorded.
  void Wire() {
    OnStartOpeningScreen.AddListener([this] { Note("start opening"); });
    OnFinishedOpeningScreen.AddListener([this] { Note("finished opening"); });
    OnStartClosingScreen.AddListener([this] { Note("start closing"); });
    OnFinishedClosingScreen.AddListener([this] { Note("finished closing"); });
  }
  // Each entry ends with the frame it was written in, so "shown @2" pins both the order of the
  // steps and their timing.
  void Note(const std::string& what) {
    journal.push_back(what + " @" + std::to_string(scene().Time().FrameCount));
  }
  std::vector<std::string>& journal;

 protected:
  void OnInitialize() override {}
  // The entry comes after the wait, and even a wait of 0 ends in a later frame. That is why
  // "shown" is one frame behind "start opening" when the time is 0.
  Routine HandleScreenOpening() override {
    co_await WaitForSeconds{OpenAnimTime};
    Note("shown");
  }
  Routine HandleScreenClosing() override {
    co_await WaitForSeconds{CloseAnimTime};
    Note("hidden");
  }
};

// At 0.1 s a frame, a wait of s seconds takes 10 * s frames, which is how the frame numbers
// expected below are worked out.
class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() : screen(scene.CreateObject("Probe").AddComponent<ProbeScreen>(journal)) {
    screen.Wire();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      scene.RunFrame(0.1f);  // ten frames a second keep the arithmetic plain
  }
  // Members are initialised in the order declared: the journal and the scene must both exist
  // before the constructor creates the screen from them.
  std::vector<std::string> journal;
  Scene scene;
  ProbeScreen& screen;
};

TEST_F(NavigationTest, OpenWithNoDelayEndsInTheNextFrame) {
  screen.Open(0);
  EXPECT_TRUE(journal.empty())
      << "only the stopping of the previous routine happens in the calling frame";
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"start opening @1"}));
  Frames(1);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"start opening @1", "shown @2", "finished opening @2"}));
  EXPECT_TRUE(screen.IsOpen());
}

// Close replaces the routine Open started before its delay has ended, so no opening entry may
// appear at all.
TEST_F(NavigationTest, OpenThenCloseInOneFrameRunsOnlyTheClosing) {
  screen.Open(0);
  screen.Close(0);
  Frames(5);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"start closing @1", "hidden @2", "finished closing @2"}));
  EXPECT_FALSE(screen.IsOpen());
}

// The first call alone would open at frame 20. The second, made after frame 10, starts its two
// seconds afresh, giving 10 + 20 = 30.
TEST_F(NavigationTest, ASecondOpenRestartsTheDelay) {
  screen.Open(2);
  Frames(10);  // one second later
  screen.Open(2);
  Frames(40);
  // Matches on the prefix, whatever the frame, so an opening left over from the first call would
  // make the count 2.
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                          [](const auto& l) { return l.rfind("start opening", 0) == 0; }),
            1);
  EXPECT_EQ(journal.front(), "start opening @30") << "two seconds after the second call";
}

// The opening sequence starts in frame 1 and waits 1 s, to frame 11. Close is called after frame
// 3, starts in frame 4 and waits 0.5 s, to frame 9, so "shown" is written last.
TEST_F(NavigationTest, ClosingDuringTheOpeningWaitLetsTheOpeningSequenceFinish) {
  screen.SetAnimTimes(1, 0.5f);
  screen.Open(0);
  Frames(3);  // the opening sequence is waiting its second
  screen.Close(0);
  Frames(20);
  EXPECT_EQ(journal, (std::vector<std::string>{"start opening @1", "start closing @4", "hidden @9",
                                               "finished closing @9", "shown @11"}))
      << "the opening's own sequence still shows the panel; its finished event never comes";
  // The late "shown" must not turn the screen back to open.
  EXPECT_FALSE(screen.IsOpen());
}

// The second Close comes after frame 3, so its events fall in frames 4 and 5, as the first one's
// fell in 1 and 2.
TEST_F(NavigationTest, ClosingAClosedScreenRaisesItsEventsAgain) {
  screen.Close(0);
  Frames(3);
  screen.Close(0);
  Frames(3);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "finished closing @2") +
                std::count(journal.begin(), journal.end(), "finished closing @5"),
            2);
}

// The delay would have ended at frame 10. Twenty silent frames show that activating the object
// again does not resume the stopped routine.
TEST_F(NavigationTest, DeactivatingTheScreenStopsItsRoutines) {
  screen.Open(1);
  screen.gameObject().SetActive(false);
  screen.gameObject().SetActive(true);
  Frames(20);
  EXPECT_TRUE(journal.empty());
}

}  // namespace

// --- the canvas side of the screen base
// ------------------------------------------------------------

#include "platform/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/rect_transform.h"
#include "screens/ui_custom_start_pos.h"

namespace {

class VisibleScreen : public Code::Game::Base::CommonFormUIController {
 public:
  using BaseUIController::SetCanvasGroupActive;
  CanvasGroup* Group() const { return canvasGroup.Get(); }
  GraphicRaycaster* Raycaster() const { return raycaster.Get(); }
};

class CanvasSideTest : public ::testing::Test {
 protected:
  // The fade advances only if the tweens run as a stage of the scene's frame.
  CanvasSideTest() { scene.AddStage(EFrameStage::TWEENS, tweens); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.RunFrame(0.1f);
  }
  Scene scene;
  // Built from the scene, so it must stay declared after it.
  Tweens tweens{scene};
};

TEST_F(CanvasSideTest, InitialisingAddsWhatIsMissingActivatesAndStartsHidden) {
  GameObject& object = scene.CreateObject("Panel");
  object.SetActive(false);
  VisibleScreen& screen = object.AddComponent<VisibleScreen>();
  screen.Initialize(nullptr);
  EXPECT_TRUE(object.ActiveSelf()) << "an inactive screen is activated";
  ASSERT_NE(screen.Group(), nullptr);
  ASSERT_NE(screen.Raycaster(), nullptr);
  EXPECT_EQ(screen.Group()->Alpha(), 0);
  EXPECT_FALSE(screen.Group()->IsInteractable());
  EXPECT_FALSE(screen.Raycaster()->IsEnabled());
}

TEST_F(CanvasSideTest, OpeningFadesInOverHalfASecondAndEnablesThePointer) {
  GameObject& object = scene.CreateObject("Panel");
  CanvasGroup& group = object.AddComponent<CanvasGroup>();
  VisibleScreen& screen = object.AddComponent<VisibleScreen>();
  screen.Initialize(nullptr);
  EXPECT_EQ(&group, screen.Group()) << "an existing group is kept";
  screen.Open(0);
  Frames(2);  // the delay ends in the next frame; the sequence's wait of 0 in the one after
  EXPECT_TRUE(group.IsInteractable());
  EXPECT_TRUE(screen.Raycaster()->IsEnabled());
  EXPECT_TRUE(screen.IsOpen());
  EXPECT_LT(group.Alpha(), 1) << "still fading";
  // Eight frames in all: the fade begins by the second, and six more give 0.6 s, enough for its
  // 0.5 s.
  Frames(6);
  EXPECT_FLOAT_EQ(group.Alpha(), 1);
}

TEST_F(CanvasSideTest, ADestroyedCanvasGroupMakesShowingDoNothing) {
  GameObject& object = scene.CreateObject("Panel");
  VisibleScreen& screen = object.AddComponent<VisibleScreen>();
  screen.Initialize(nullptr);
  scene.Destroy(*screen.Group());
  Frames(1);
  screen.SetCanvasGroupActive(true);
  // Initialize left the raycaster disabled, so finding it still disabled shows that the call
  // stopped before reaching it.
  EXPECT_FALSE(screen.Raycaster()->IsEnabled()) << "no flag changes without a group";
}

TEST(UICustomStartPosTest, PutsThePanelOnItsAnchorAtCreation) {
  Scene scene;
  GameObject& panel = scene.CreateObject("Panel");
  RectTransform& rect = panel.AddComponent<RectTransform>();
  // Set before the component is added, so that the move to the anchor can be seen. No frame is
  // run: adding the component must be enough.
  rect.SetAnchoredPosition({300, -2000});
  panel.AddComponent<Code::Game::Util::UICustomStartPos>();
  EXPECT_EQ(rect.AnchoredPosition(), Vector2(0, 0));
}

}  // namespace
