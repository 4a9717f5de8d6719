// Virtual cameras and the brain: rigid and damped follow, look-at, the choice of the live camera by
// priority and enable order, and the eased blend when the choice changes.
#include "platform/virtual_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera.h"
#include "platform/scene.h"
#include "tests/support/expectations.h"

namespace {

// Exercises virtual cameras by stepping a scene by hand: a test places cameras and targets, runs
// frames, then reads the pose of the real camera and the brain's current choice. Virtual cameras
// never render here; the brain carries the live one's pose over to the main camera, so most
// position checks go through that last step. Settings such as priority, damping and enabled state
// are changed between frames and show at the next one, so a frame must run before each check.
constexpr float Frame = 1.0f / 60;

/// A main camera with its brain, a ball to follow, and helpers to add virtual cameras.
class VirtualCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& main = scene.CreateObject("Main Camera");
    main.SetTag("MainCamera");
    camera = &main.AddComponent<Camera>();
    brain = &main.AddComponent<CameraBrain>();
    ball = &scene.CreateObject("Ball");
  }
  // Cameras added later are enabled later, so at equal priority the order of the calls decides
  // which one is live.
  VirtualCamera& AddCamera(const char* name, Vector3 position, int priority = 10) {
    GameObject& o = scene.CreateObject(name);
    o.transform().SetPosition(position);
    auto& vcam = o.AddComponent<VirtualCamera>();
    vcam.Priority = priority;
    return vcam;
  }
  // Rounds to whole frames, since a float quotient may land just under the whole number and
  // truncation would lose a frame: 0.25 s gives 15 frames, 0.1 s gives 6.
  void Run(float seconds, float frame = Frame) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / frame)); ++i) scene.RunFrame(frame);
  }
  Vector3 CameraPosition() const { return camera->transform().Position(); }

  // Holds the objects that the pointers below refer to; SetUp fills them anew for each test.
  Scene scene;
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
  GameObject* ball = nullptr;
};

TEST_F(VirtualCameraTest, ZeroDampingFollowsRigidly) {
  VirtualCamera& follow = AddCamera("Follow", {});
  follow.Follow = ball;
  follow.FollowOffset = {0, 3, -6};
  follow.FieldOfView = 45;
  for (int i = 0; i < 30; ++i) {
    // The ball moves 2 units in z per frame, so a camera even one frame late would miss the
    // tolerance by far.
    ball->transform().SetPosition({0.1f * i, 0.5f, 2.0f * i});  // moved before the brain runs
    scene.RunFrame(Frame);
    ExpectNear(CameraPosition(), ball->transform().Position() + Vector3{0, 3, -6}, 1e-4f);
  }
  EXPECT_EQ(brain->ActiveCamera(), &follow);
  EXPECT_FLOAT_EQ(camera->FieldOfView, 45);
  EXPECT_EQ(scene.TryService<CameraBrain>(), brain);
}

TEST_F(VirtualCameraTest, DampingClosesTheGapInItsTimeAtAnyFrameRate) {
  // Each frame rate gets its own scene, so no damping state carries over from the other; the
  // fixture's scene is not stepped here.
  for (float frame : {1.0f / 30, 1.0f / 120}) {
    Scene local;
    GameObject& main = local.CreateObject("Main Camera");
    main.AddComponent<Camera>();
    auto& localBrain = main.AddComponent<CameraBrain>();
    GameObject& target = local.CreateObject("Ball");
    auto& vcam = local.CreateObject("Follow").AddComponent<VirtualCamera>();
    vcam.Follow = &target;
    vcam.FollowOffset = {0, 0, 0};
    vcam.ZDamping = 1;      // seconds; x and y stay rigid
    local.RunFrame(frame);  // the first update jumps onto the target
    ExpectNear(vcam.DampedPosition(), {}, 1e-5f, "snap");

    target.transform().SetPosition({4, 2, 10});
    local.RunFrame(frame);
    EXPECT_NEAR(vcam.DampedPosition().x, 4, 1e-4f) << "rigid axes follow at once";
    EXPECT_NEAR(vcam.DampedPosition().y, 2, 1e-4f);
    EXPECT_GT(10 - vcam.DampedPosition().z, 5) << "the damped axis lags";
    // Starts at 1 because the frame that moved the target already counts: 30 or 120 frames in all,
    // one second either way.
    for (int i = 1; i < static_cast<int>(std::lround(1 / frame)); ++i) local.RunFrame(frame);
    // The gap was 10, so 1 % of it is 0.1 and z should stand at 9.9 at both frame rates.
    EXPECT_NEAR(vcam.DampedPosition().z, 9.9f, 0.01f)
        << "1 % of the gap is left after the damping time";
    for (int i = 0; i < static_cast<int>(std::lround(2 / frame)); ++i) local.RunFrame(frame);
    EXPECT_NEAR(vcam.DampedPosition().z, 10, 1e-3f) << "and it converges";
    ExpectNear(main.transform().Position(), vcam.DampedPosition(), 1e-5f,
               "the real camera shows it");
    EXPECT_EQ(localBrain.ActiveCamera(), &vcam);
  }
}

TEST_F(VirtualCameraTest, ZDampingCanBeLoosenedWhileFollowing) {
  VirtualCamera& follow = AddCamera("Follow", {});
  follow.Follow = ball;
  follow.FollowOffset = {};
  // Settles the camera on the ball first, so that the new damping acts on a running follow and not
  // on the jump of the first update.
  Run(0.1f);
  follow.ZDamping = 10;  // the kick loosens the follow along the road
  for (int i = 0; i < 60; ++i) {
    ball->transform().SetPosition({0, 0, 20.0f * (i + 1) * Frame});  // 20 m/s down the road
    scene.RunFrame(Frame);
  }
  // The ball ends at z = 20. With 1 % of a gap left after 10 s, one second of exponential damping
  // leaves the camera roughly 16 behind.
  const float lag = ball->transform().Position().z - follow.DampedPosition().z;
  EXPECT_GT(lag, 10) << "the ball runs ahead of the camera";
  follow.ZDamping = 0;
  scene.RunFrame(Frame);
  EXPECT_NEAR(follow.DampedPosition().z, ball->transform().Position().z, 1e-4f)
      << "tightened: rigid again";
}

TEST_F(VirtualCameraTest, LookAtTurnsTheCameraToTheTarget) {
  VirtualCamera& vcam = AddCamera("Look", {5, 4, -3});
  vcam.LookAt = ball;
  ball->transform().SetPosition({-2, 0, 8});
  scene.RunFrame(Frame);
  const Vector3 toBall = (ball->transform().Position() - CameraPosition()).Normalized();
  // The dot product of two unit vectors is 1 when they point the same way; this tolerance allows a
  // bit under one degree.
  EXPECT_NEAR(Vector3::Dot(camera->transform().Forward(), toBall), 1, 1e-4f);
  ExpectNear(CameraPosition(), {5, 4, -3}, 1e-5f,
             "without a follow target it stays where it stands");
}

TEST_F(VirtualCameraTest, APriorityChangeBlendsWithAnEaseOverTheBlendTime) {
  VirtualCamera& a = AddCamera("A", {0, 0, 0}, 10);
  VirtualCamera& b = AddCamera("B", {10, 0, 0}, 5);
  scene.RunFrame(Frame);
  EXPECT_EQ(brain->ActiveCamera(), &a) << "higher priority wins";
  ExpectNear(CameraPosition(), {0, 0, 0}, 1e-5f, "the first shot is a cut");

  b.Priority = 20;
  // Holds the x of the frame before, so x - previous is the travel of a single frame.
  float previous = CameraPosition().x;
  float earlyStep = 0, middleStep = 0;
  for (int i = 1; i <= 60; ++i) {
    scene.RunFrame(Frame);
    const float x = CameraPosition().x;
    EXPECT_GE(x, previous - 1e-5f) << "the blend moves one way only";
    if (i == 3) earlyStep = x - previous;
    if (i == 30) {
      middleStep = x - previous;
      // Frame 30 of 60 is 0.5 s into the blend, where an ease that is symmetric about its middle
      // has covered 5 of the 10 units.
      EXPECT_NEAR(x, 5, 0.3f) << "half-way after half the default second";
    }
    previous = x;
  }
  // An even blend would move about 0.17 in both frames; a smaller early step shows the slow start.
  EXPECT_LT(earlyStep, middleStep) << "eased in";
  Run(3 * Frame);  // past the second, whatever the rounding of the summed frame times
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(brain->ActiveCamera(), &b);
  ExpectNear(CameraPosition(), {10, 0, 0}, 1e-4f);
}

TEST_F(VirtualCameraTest, OnATieTheCameraEnabledLastIsLiveAndDisablingHandsBack) {
  VirtualCamera& a = AddCamera("A", {0, 0, 0});
  VirtualCamera& b = AddCamera("B", {10, 0, 0});
  brain->DefaultBlendTime = 0;  // cuts, to read the choice directly
  scene.RunFrame(Frame);
  EXPECT_EQ(brain->ActiveCamera(), &b) << "B was enabled after A";
  // No frame runs between the two calls, so enabling itself must renew A's place in the order; the
  // brain never sees A disabled.
  a.SetEnabled(false);
  a.SetEnabled(true);
  scene.RunFrame(Frame);
  EXPECT_EQ(brain->ActiveCamera(), &a);
  a.gameObject().SetActive(false);
  scene.RunFrame(Frame);
  EXPECT_EQ(brain->ActiveCamera(), &b);
  ExpectNear(CameraPosition(), {10, 0, 0}, 1e-5f);

  b.BlendIn = 0.5f;  // its own blend time overrides the brain's
  // Reactivating the object counts as enabling too: A comes after B again and wins the tie.
  a.gameObject().SetActive(true);
  scene.RunFrame(Frame);
  EXPECT_EQ(brain->ActiveCamera(), &a);
  EXPECT_FALSE(brain->IsBlending()) << "A has no blend time of its own: the brain's 0 s cut";
  a.gameObject().SetActive(false);
  // 15 frames are half of B's 0.5 s; the 18 that follow bring the total to 33, past the 30 the
  // blend needs.
  Run(0.25f);
  EXPECT_TRUE(brain->IsBlending());
  Run(0.3f);
  EXPECT_FALSE(brain->IsBlending());
  ExpectNear(CameraPosition(), {10, 0, 0}, 1e-4f);
}

TEST_F(VirtualCameraTest, AChangeOfMindMidBlendStartsFromThePoseOnShow) {
  AddCamera("A", {0, 0, 0}, 10);
  VirtualCamera& b = AddCamera("B", {10, 0, 0}, 5);
  scene.RunFrame(Frame);
  b.Priority = 20;
  Run(0.5f);
  const float midway = CameraPosition().x;
  // Guards the check below: with the camera still close to A, a jump back to A would pass
  // unnoticed.
  ASSERT_GT(midway, 2);
  b.Priority = 0;  // back to A before the blend ends
  scene.RunFrame(Frame);
  EXPECT_NEAR(CameraPosition().x, midway, 0.2f) << "no jump back to A's position";
  // Outlasts the default second, which starts anew when the choice changes back.
  Run(1.1f);
  ExpectNear(CameraPosition(), {0, 0, 0}, 1e-4f);
}

TEST_F(VirtualCameraTest, ADestroyedCameraIsDroppedAndNothingLiveLeavesTheCameraAlone) {
  VirtualCamera& a = AddCamera("A", {3, 0, 0});
  scene.RunFrame(Frame);
  ExpectNear(CameraPosition(), {3, 0, 0}, 1e-5f);
  // The reference a must not be used once the next frame has ended, as its object is gone by then.
  scene.Destroy(a.gameObject());
  scene.RunFrame(Frame);  // destroyed at the end of this frame
  scene.RunFrame(Frame);
  // The brain must report no camera here, not keep a pointer to the destroyed one, while the main
  // camera holds its last pose.
  EXPECT_EQ(brain->ActiveCamera(), nullptr);
  ExpectNear(CameraPosition(), {3, 0, 0}, 1e-5f);
}

}  // namespace
