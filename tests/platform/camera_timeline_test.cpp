// Camera blend timelines on a bare scene with a brain: evaluating at 0 puts the start on screen at
// once, playing follows the easing to the end and holds it, a middle camera bends the path, a
// move that interrupts another starts where the camera is, and stopping hands the camera back to
// the brain without a jump.
#include "platform/camera_timeline.h"

#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/scene.h"
#include "tests/support/expectations.h"

namespace {

constexpr float Frame = 1.0f / 60;

class CameraTimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& main = scene.CreateObject("Main Camera");
    main.SetTag("MainCamera");
    camera = &main.AddComponent<Camera>();
    brain = &main.AddComponent<CameraBrain>();
    // The home shot alone is enabled, so the brain has one live camera to return to. The other two
    // stay disabled and can reach the screen only through a timeline.
    home = &Shot("Home", {0, 2, -6});
    home->SetEnabled(true);
    close = &Shot("Close", {0, 1, 3});
    side = &Shot("Side", {4, 1, 0});
    scene.RunFrame(Frame);  // the brain shows the home camera
  }
  /// A disabled virtual camera at `position` looking at the origin.
  VirtualCamera& Shot(const char* name, Vector3 position) {
    GameObject& o = scene.CreateObject(name);
    o.transform().SetPosition(position);
    o.transform().SetRotation(Quaternion::LookRotation(-position));
    auto& v = o.AddComponent<VirtualCamera>();
    v.SetEnabled(false);
    return v;
  }
  // Linear easing makes the position proportional to time, so the tests can state exact points:
  // half the duration is half the path. The timeline keeps plain pointers to the shots, which live
  // in the scene.
  CameraTimeline& Timeline(VirtualCamera& from, VirtualCamera& to, float length,
                           VirtualCamera* via = nullptr) {
    auto& t = scene.CreateObject("Timeline").AddComponent<CameraTimeline>();
    t.From = &from;
    t.To = &to;
    t.Via = via;
    t.Duration = length;
    t.Easing = EEase::LINEAR;
    return t;
  }
  // Evaluating at 0 before playing puts the start on screen without waiting for a frame.
  static void Start(CameraTimeline& t) {
    t.SetTime(0);
    t.Evaluate();
    t.Play();
  }
  void Run(float seconds) {
    // Rounds because a sixtieth is not exact in a float: 0.5 s must give 30 frames, and plain
    // truncation could give 29.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / Frame)); ++i) scene.RunFrame(Frame);
  }
  Vector3 Shown() const { return camera->transform().Position(); }

  Scene scene;
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
  VirtualCamera *home = nullptr, *close = nullptr, *side = nullptr;
};

TEST_F(CameraTimelineTest, EvaluatingAtZeroShowsTheStartAtOnceAndPlayingEndsOnTheTarget) {
  CameraTimeline& t = Timeline(*home, *close, 1);
  t.SetTime(0.5f);
  EXPECT_FALSE(brain->IsHeld()) << "setting the time applies nothing";
  t.SetTime(0);
  t.Evaluate();
  ExpectNear(Shown(), {0, 2, -6}, 1e-4f, "at 0, before any frame");
  t.Play();
  // The midpoint of {0, 2, -6} and {0, 1, 3} is {0, 1.5, -1.5}. A frame covers about 9 / 60 = 0.15
  // in z, so the tolerance of 0.1 has no room for a frame too many or too few.
  Run(0.5f);
  ExpectNear(Shown(), {0, 1.5f, -1.5f}, 0.1f, "half-way (linear)");
  // Brings the total to 1.1 s, six frames past the duration of 1.
  Run(0.6f);
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_TRUE(t.IsHolding());
  ExpectNear(Shown(), {0, 1, 3}, 1e-4f, "the end");
  Run(1);
  ExpectNear(Shown(), {0, 1, 3}, 1e-4f, "held after the end, though the close camera is disabled");
}

TEST_F(CameraTimelineTest, AMiddleCameraBendsThePathThroughItsPositionHalfWay) {
  CameraTimeline& t = Timeline(*home, *close, 2, side);
  Start(t);
  Run(1);
  ExpectNear(Shown(), {4, 1, 0}, 0.15f, "through the middle camera");
  Run(1.1f);
  ExpectNear(Shown(), {0, 1, 3}, 1e-4f);
}

TEST_F(CameraTimelineTest, AMoveBackStartsWhereTheInterruptedMoveHadGot) {
  CameraTimeline& out = Timeline(*home, *close, 2);
  CameraTimeline& back = Timeline(*close, *home, 2);
  Start(out);
  Run(1);
  const Vector3 reached = Shown();
  ExpectNear(reached, {0, 1.5f, -1.5f}, 0.1f);
  out.Stop();
  Start(back);
  // The second timeline's own start is the close camera at {0, 1, 3}, 4.5 away in z, so a cut to
  // it would be plain here.
  ExpectNear(Shown(), reached, 1e-4f, "no jump to the close camera");
  scene.RunFrame(Frame);
  // About 4.5 units remain over 120 frames, near 0.04 a frame.
  EXPECT_LT((Shown() - reached).Length(), 0.1f);
  Run(2.1f);
  ExpectNear(Shown(), {0, 2, -6}, 1e-4f);
}

TEST_F(CameraTimelineTest, TheNewestHoldDecidesAndStoppingAllHandsTheCameraBackSmoothly) {
  CameraTimeline& out = Timeline(*home, *close, 1);
  CameraTimeline& aside = Timeline(*close, *side, 1);
  Start(out);
  Run(1.1f);
  Start(aside);
  Run(1.1f);
  ExpectNear(Shown(), {4, 1, 0}, 1e-4f, "the newer hold wins while both hold");
  aside.Stop();
  scene.RunFrame(Frame);
  ExpectNear(Shown(), {0, 1, 3}, 1e-4f, "the older hold is on top again");
  out.Stop();
  EXPECT_FALSE(brain->IsHeld());
  scene.RunFrame(Frame);
  // The home camera is about 9 units away, so a cut would far exceed 0.2.
  EXPECT_LT((Shown() - Vector3{0, 1, 3}).Length(), 0.2f) << "the brain blends, it does not cut";
  Run(brain->DefaultBlendTime + 0.1f);
  ExpectNear(Shown(), {0, 2, -6}, 1e-4f, "back on the live camera");
}

}  // namespace
