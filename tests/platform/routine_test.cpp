// Routines: first stretch inside the start call, waits that always end in a later frame, stopping,
// owners, exceptions and waiting for another routine.
#include "platform/routine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"

namespace {

// Sixty frames add up to one second at time scale 1, so a wait of 0.5 s is 30 frames.
constexpr float Dt = 1.0f / 60.0f;

class RoutineTest : public ::testing::Test {
 protected:
  RoutineTest() : owner(scene.CreateObject("Owner").AddComponent<Behaviour>()) {}
  /// Runs frames until `done` holds or `limit` frames passed; returns the frames run.
  int RunUntil(const std::function<bool()>& done, int limit = 1000) {
    // `done` is asked before each frame, so a condition that already holds gives 0. A result equal
    // to `limit` can mean that it never held.
    int frames = 0;
    while (!done() && frames < limit) {
      scene.RunFrame(Dt);
      ++frames;
    }
    return frames;
  }
  // Must stay above `owner`: members are built in declaration order, and the initialiser of
  // `owner` creates its object in this scene.
  Scene scene;
  Behaviour& owner;
  std::vector<std::string> steps;
};

// The routine keeps a reference to `steps`, so the vector has to outlive it; `seconds` is copied
// into the coroutine.
Routine Sequence(std::vector<std::string>& steps, float seconds) {
  steps.push_back("begin");
  co_await WaitForSeconds{seconds};
  steps.push_back("after wait");
}

TEST_F(RoutineTest, FirstStretchRunsInsideStart) {
  RoutineHandle h = owner.StartRoutine(Sequence(steps, 1));
  EXPECT_EQ(steps, std::vector<std::string>{"begin"});
  EXPECT_TRUE(h.IsRunning());
}

TEST_F(RoutineTest, AWaitOfZeroSecondsEndsInTheNextFrame) {
  owner.StartRoutine(Sequence(steps, 0));
  EXPECT_EQ(steps.size(), 1u);
  scene.RunFrame(Dt);
  EXPECT_EQ(steps.back(), "after wait");
}

TEST_F(RoutineTest, TimeWaitsCountScaledGameTime) {
  RoutineHandle h = owner.StartRoutine(Sequence(steps, 1));
  // One second is 60 frames of 1/60 s. At scale 0.5 each frame adds 1/120 s, hence the 120 below.
  EXPECT_EQ(RunUntil([&] { return !h.IsRunning(); }), 60);

  scene.Time().TimeScale = 0.5f;
  h = owner.StartRoutine(Sequence(steps, 1));
  EXPECT_EQ(RunUntil([&] { return !h.IsRunning(); }), 120);
}

TEST_F(RoutineTest, PolledConditionsAreFirstAskedInTheNextFrame) {
  int polls = 0;
  // A coroutine lambda reads its captures from the closure object, not from the coroutine's own
  // frame. The closure is therefore a named local that is still alive when the routine resumes; a
  // temporary would be gone by then.
  auto routine = [&]() -> Routine {
    co_await WaitUntil{[&] {
      ++polls;
      return true;
    }};
    steps.push_back("done");
  };
  owner.StartRoutine(routine());
  EXPECT_EQ(polls, 0);
  scene.RunFrame(Dt);
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(steps, std::vector<std::string>{"done"});
}

TEST_F(RoutineTest, EndOfFrameWaitsResumeAfterTheFrameIsDrawn) {
  struct LateProbe : Behaviour {
    void LateUpdate() override { ++lateSteps; }
    int lateSteps = 0;
  };
  LateProbe& probe = scene.CreateObject("probe").AddComponent<LateProbe>();
  // -1 means not resumed yet; 0 would mean resumed before the late step.
  int lateStepsSeen = -1;
  auto routine = [&]() -> Routine {
    co_await EndOfFrame{};
    lateStepsSeen = probe.lateSteps;
  };
  owner.StartRoutine(routine());
  scene.RunFrame(Dt);
  EXPECT_EQ(lateStepsSeen, 1) << "resumed after the frame's late steps";
}

TEST_F(RoutineTest, StoppingEndsTheRoutineAndIsSafeToRepeat) {
  RoutineHandle h = owner.StartRoutine(Sequence(steps, 0.1f));
  h.Stop();
  h.Stop();
  // Twenty frames are about 0.33 s, well past the 0.1 s wait, so a routine still alive would have
  // added its second step.
  RunUntil([] { return false; }, 20);
  EXPECT_EQ(steps, std::vector<std::string>{"begin"});
  EXPECT_FALSE(h.IsRunning());
  RoutineHandle().Stop();  // an empty handle is a finished routine
}

TEST_F(RoutineTest, RoutinesStopWithTheirOwner) {
  RoutineHandle h = owner.StartRoutine(Sequence(steps, 0.1f));
  owner.gameObject().SetActive(false);
  EXPECT_FALSE(h.IsRunning());

  owner.gameObject().SetActive(true);
  h = owner.StartRoutine(Sequence(steps, 0.1f));
  // Destruction waits for the end of a frame, so one has to run before the handle is checked. The
  // deactivation above takes effect at once.
  scene.Destroy(owner.gameObject());
  scene.RunFrame(Dt);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "after wait"), 0);
}

TEST_F(RoutineTest, AnExceptionStopsOnlyItsRoutineAndIsLogged) {
  LogCapture log;
  Debug::SetEcho(false);
  auto failing = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  };
  RoutineHandle bad = owner.StartRoutine(failing());
  // Its 0.05 s wait is still pending when the other routine throws in the first frame, so
  // finishing shows that the exception did not spread.
  RoutineHandle good = owner.StartRoutine(Sequence(steps, 0.05f));
  RunUntil([&] { return !good.IsRunning(); });
  // Restored before the checks, because a failing ASSERT_EQ leaves the test at once and would skip
  // it.
  Debug::SetEcho(true);
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_EQ(steps.back(), "after wait");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, ELogLevel::ERROR);
  EXPECT_NE(log.Lines()[0].text.find("Owner"), std::string::npos);
  EXPECT_NE(log.Lines()[0].text.find("boom"), std::string::npos);
}

TEST_F(RoutineTest, WaitingForAnotherRoutineGoesOnTheMomentItEnds) {
  auto outer = [&]() -> Routine {
    steps.push_back("outer begins");
    co_await owner.StartRoutine(Sequence(steps, 0.5f));
    steps.push_back("outer ends at frame " + std::to_string(scene.Time().FrameCount));
  };
  RoutineHandle h = owner.StartRoutine(outer());
  RunUntil([&] { return !h.IsRunning(); });
  // The inner wait of 0.5 s ends in frame 30 and the outer routine resumes in that same frame; a
  // resume one frame later would read 31.
  EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "begin", "after wait",
                                             "outer ends at frame 30"}));
}

TEST_F(RoutineTest, StoppingTheOuterRoutineLeavesTheInnerOneRunning) {
  RoutineHandle inner;
  auto outer = [&]() -> Routine {
    inner = owner.StartRoutine(Sequence(steps, 0.5f));
    co_await inner;
    steps.push_back("outer ends");
  };
  RoutineHandle h = owner.StartRoutine(outer());
  h.Stop();
  RunUntil([&] { return !inner.IsRunning(); });
  EXPECT_EQ(steps, (std::vector<std::string>{"begin", "after wait"}));
}

TEST_F(RoutineTest, ARoutineCanStopItself) {
  RoutineHandle self;
  auto routine = [&]() -> Routine {
    // This wait is needed: `self` is assigned when StartRoutine returns, so during the first
    // stretch it is still an empty handle.
    co_await NextFrame{};
    // Stopping from inside does not unwind the routine here. It runs on to its next co_await and
    // is not resumed after that.
    self.Stop();
    steps.push_back("ran to the next wait");
    co_await NextFrame{};
    steps.push_back("never");
  };
  self = owner.StartRoutine(routine());
  RunUntil([] { return false; }, 5);
  EXPECT_EQ(steps, std::vector<std::string>{"ran to the next wait"});
}

TEST_F(RoutineTest, CustomConditionsArePolledWithTheFrameDelta) {
  struct Countdown {
    float left;
    // Each call takes time off, so the count of 30 frames holds only if the condition is polled
    // once per frame.
    bool IsOver(float dt) { return (left -= dt) <= 0; }
  };
  auto routine = [&]() -> Routine {
    co_await Countdown{0.5f};
    steps.push_back("over");
  };
  RoutineHandle h = owner.StartRoutine(routine());
  EXPECT_EQ(RunUntil([&] { return !h.IsRunning(); }), 30);
}

}  // namespace
