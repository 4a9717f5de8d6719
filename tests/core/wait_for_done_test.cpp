// WaitForDone: the time-out counts frame time down first; the predicate ends the wait early.
#include "core/wait_for_done.h"

#include <gtest/gtest.h>

#include "platform/scene.h"

namespace {

// Counts the 1/60 s frames until a coroutine waiting on WaitForDone resumes, with a scene of its
// own for each call. The cap of 1000 frames, about 16.7 s, keeps a wait that never ends from
// hanging the test; the returned 1000 then fails the comparison. The last test polls
// WaitForDoneProcess directly instead.
int FramesUntilResumed(const std::function<bool()>& predicate, float timeout) {
  Scene scene;
  Behaviour& owner = scene.CreateObject("owner").AddComponent<Behaviour>();
  bool resumed = false;
  auto routine = [&]() -> Routine {
    co_await WaitForDone(timeout, predicate);
    resumed = true;
  };
  owner.StartRoutine(routine());
  int frames = 0;
  while (!resumed && frames < 1000) {
    scene.RunFrame(1.0f / 60.0f);
    ++frames;
  }
  return frames;
}

TEST(WaitForDoneTest, ATimeOutOfFiveSecondsEndsAfterAboutFiveSeconds) {
  // 5 s at 60 frames per second is 300 frames; the tolerance of one absorbs float rounding.
  EXPECT_NEAR(FramesUntilResumed([] { return false; }, 5), 300, 1);
}

TEST(WaitForDoneTest, APredicateAlreadyTrueEndsAtTheFirstPoll) {
  EXPECT_EQ(FramesUntilResumed([] { return true; }, 5), 1);
}

TEST(WaitForDoneTest, TheTimeOutWinsOverAPredicateInTheSamePoll) {
  int calls = 0;
  WaitForDone wait(0.01f, [&] { return ++calls > 0; });
  EXPECT_TRUE(wait.WaitForDoneProcess(0.02f));
  EXPECT_EQ(calls, 0) << "the predicate is not asked once the time is up";
}

}  // namespace
