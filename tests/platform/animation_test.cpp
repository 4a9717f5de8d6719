// Animation controllers: triggers and bools move the state machine, clips pose the pivots, cross-
// fades never let a pose jump, and the footballer's and coaches' machines play and come back to
// idle.
#include "platform/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/footballer.h"
#include "content/poses.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace {

constexpr float Frame = 1.0f / 60;

/// Angle (degrees) between two rotations; atan2 keeps small angles exact where acos would not.
float AngleBetween(Quaternion a, Quaternion b) {
  // This is the turn that leads from a to b. Its vector part has the length sin(half the angle)
  // and w is the cosine. Taking |w| makes q and -q, which are the same rotation, give the same
  // angle, so the result stays within 0 to 180 degrees.
  const Quaternion d = a.Inverse() * b;
  const float vector = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return 2 * std::atan2(vector, std::fabs(d.w)) * math::Rad2Deg;
}

/// A rig with one pivot "Arm" and three states: "Idle" (rest), "Up" (arm 90 deg about z) and
/// "Down" (-90 deg), each reached from any state on the trigger of its name.
class ArmRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetEcho(false);
    GameObject& root = scene.CreateObject("Rig");
    arm = &scene.CreateObject("Arm", &root.transform()).transform();
    controller = &root.AddComponent<AnimationController>();
    // Without a clip the state poses nothing, so the arm shows its rest rotation. Idle is also the
    // state the machine starts in, which the tests below rely on.
    controller->AddState("Idle", nullptr, 1, true);
    controller->AddState(
        "Up", [](Pose& p, float) { p.Euler("Arm", 0, 0, 90); }, 1, true);
    controller->AddState(
        "Down", [](Pose& p, float) { p.Euler("Arm", 0, 0, -90); }, 1, true);
    // The empty source name stands for any state, and 0.2 is the fade time in seconds, or 12
    // frames.
    controller->AddTriggerTransition("", "Up", "Up", 0.2f);
    controller->AddTriggerTransition("", "Down", "Down", 0.2f);
    scene.RunFrame(Frame);  // start: the default state
  }
  void Run(float seconds) {
    // Rounding matters: 0.1 s divided by the frame time may land just under 6, and truncating
    // would then lose a frame.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / Frame)); ++i) scene.RunFrame(Frame);
  }

  Scene scene;
  // Both pointers refer to objects that live in the scene above, so they are good only as long as
  // the fixture's scene is.
  Transform* arm = nullptr;
  AnimationController* controller = nullptr;
};

TEST_F(ArmRigTest, ATriggerCrossFadesIntoItsStateAndIsConsumed) {
  EXPECT_EQ(controller->CurrentState(), "Idle");
  // Setting a trigger only records it. The state changes when the next frame runs, so the trigger
  // can still be seen pending here.
  controller->SetTrigger("Up");
  EXPECT_TRUE(controller->IsTriggerPending("Up"));
  scene.RunFrame(Frame);
  EXPECT_EQ(controller->CurrentState(), "Up");
  EXPECT_FALSE(controller->IsTriggerPending("Up")) << "taking the transition consumes the trigger";
  EXPECT_TRUE(controller->IsBlending());
  // One frame is a twelfth of the fade, 7.5 of the 90 degrees if it ran at an even pace. The limit
  // of 5 asks for a gentler beginning, and a snap to Up would read 90.
  EXPECT_LT(AngleBetween(arm->LocalRotation(), Quaternion::Identity()), 5)
      << "the fade starts from the pose shown";
  Run(0.25f);
  EXPECT_FALSE(controller->IsBlending());
  EXPECT_LT(AngleBetween(arm->LocalRotation(), Quaternion::Euler(0, 0, 90)), 0.01f);
  // The trigger count records how often it was set, so it stays at 1 after the trigger is
  // consumed.
  EXPECT_EQ(controller->TriggerCount("Up"), 1);
  EXPECT_EQ(controller->EnterCount("Up"), 1);

  controller->SetTrigger("Up");  // any-state transitions never go into the state already current
  Run(0.1f);
  EXPECT_EQ(controller->EnterCount("Up"), 1);
  EXPECT_TRUE(controller->IsTriggerPending("Up")) << "an unusable trigger waits";
  controller->ResetTrigger("Up");
  EXPECT_FALSE(controller->IsTriggerPending("Up"));
}

TEST_F(ArmRigTest, ATriggerDuringAFadeTurnsBackWithoutAJump) {
  controller->SetTrigger("Up");
  Run(0.1f);  // half-way into the 0.2 s fade towards +90
  ASSERT_TRUE(controller->IsBlending());
  const float midway = AngleBetween(arm->LocalRotation(), Quaternion::Identity());
  EXPECT_GT(midway, 20);
  EXPECT_LT(midway, 70);

  controller->SetTrigger("Down");
  Quaternion previous = arm->LocalRotation();
  // Turning from about +45 to -90 is 135 degrees in 12 frames, roughly 11 a frame. The limit of 20
  // leaves room for easing, yet a restart from rest or from Up would jump about 45 degrees at
  // once.
  float largestStep = 0;
  for (int i = 0; i < 30; ++i) {
    scene.RunFrame(Frame);
    largestStep = std::max(largestStep, AngleBetween(previous, arm->LocalRotation()));
    previous = arm->LocalRotation();
  }
  EXPECT_EQ(controller->CurrentState(), "Down");
  EXPECT_LT(largestStep, 20)
      << "the new fade starts from the half-blended pose, not from rest or from Up";
  EXPECT_LT(AngleBetween(arm->LocalRotation(), Quaternion::Euler(0, 0, -90)), 0.01f);
}

TEST_F(ArmRigTest, DeactivationClearsTriggersAndRestartsInTheDefaultState) {
  controller->SetTrigger("Up");
  Run(0.5f);
  ASSERT_EQ(controller->CurrentState(), "Up");
  // No frame runs between this call and the deactivation, so the machine has no chance to take the
  // trigger first.
  controller->SetTrigger("Down");  // pending while the object goes away
  controller->gameObject().SetActive(false);
  Run(0.5f);
  EXPECT_FALSE(controller->IsTriggerPending("Down"))
      << "triggers set before a deactivation must not replay later";
  controller->gameObject().SetActive(true);
  // A single frame is enough to tell a restart from a fade: the arm was at 90 degrees when the
  // object went away, and a fade would still show most of that.
  scene.RunFrame(Frame);
  EXPECT_EQ(controller->CurrentState(), "Idle");
  EXPECT_LT(AngleBetween(arm->LocalRotation(), Quaternion::Identity()), 0.01f)
      << "back at rest, no fade";
}

TEST(AnimationController, AMissingPivotIsWarnedOnceAndTheRestStillPoses) {
  Debug::SetEcho(false);
  // The capture must exist before the first frame poses the clip, or the one warning would be
  // missed.
  LogCapture log;
  Scene scene;
  GameObject& root = scene.CreateObject("Rig");
  Transform& leg = scene.CreateObject("Leg", &root.transform()).transform();
  auto& controller = root.AddComponent<AnimationController>();
  controller.AddState(
      "Idle",
      [](Pose& p, float) {
        p.Euler("Leg", 30, 0, 0);
        // No child is called Tail, so this call meets the missing pivot on each of the ten frames.
        // A warning per frame would be counted ten times below.
        p.Euler("Tail", 10, 0, 0);
      },
      1, true);
  for (int i = 0; i < 10; ++i) scene.RunFrame(Frame);
  EXPECT_LT(AngleBetween(leg.LocalRotation(), Quaternion::Euler(30, 0, 0)), 0.01f);
  int warnings = 0;
  for (const LogLine& line : log.Lines())
    warnings += line.text.find("\"Tail\"") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST(AnimationController, KeyframeClipsHoldTheirEndsAndEaseBetweenKeys) {
  Scene scene;
  GameObject& root = scene.CreateObject("Rig");
  Transform& arm = scene.CreateObject("Arm", &root.transform()).transform();
  arm.SetLocalPosition({1, 2, 3});  // rest position: offsets add to it
  auto& controller = root.AddComponent<AnimationController>();
  // The later key comes first to exercise the sorting. The key at 0 names no pivot, which means
  // rest, so the arm goes from rest to 80 degrees and one unit up. The state's length of 2
  // outlasts the last key at 1, leaving time to check the hold.
  controller.AddState("Keys", KeyframeClip({{1.0f, {{"Arm", {0, 0, 80}, {0, 1, 0}}}}, {0.0f, {}}}),
                      2);
  // Calling Advance directly, without scene frames, lets the test sample exact clip times: 0, then
  // 0.5, then 1.5.
  controller.Advance(0);
  EXPECT_LT(AngleBetween(arm.LocalRotation(), Quaternion::Identity()), 0.01f)
      << "keys are sorted by time";
  controller.Advance(0.5f);
  EXPECT_NEAR(AngleBetween(arm.LocalRotation(), Quaternion::Identity()), 40, 0.5f)
      << "half-way, eased";
  // The rest height 2 plus half of the offset 1 gives 2.5. Easing that is symmetric about the
  // middle also gives exactly half there.
  EXPECT_NEAR(arm.LocalPosition().y, 2.5f, 1e-4f);
  controller.Advance(1.0f);  // past the last key: it holds
  EXPECT_LT(AngleBetween(arm.LocalRotation(), Quaternion::Euler(0, 0, 80)), 0.01f);
  EXPECT_NEAR(arm.LocalPosition().y, 3.0f, 1e-4f);
}

// --- The game's machines -------------------------------------------------------------------------

class FootballerPosesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetEcho(false);
    // Only the model and a bare controller are made here. Each test installs the player's or the
    // coach's machine itself, before its first frame.
    model = &BuildFootballer(scene, {},
                             {{"body", Color::White(), Color::Black(), Color::Red(), "short"}},
                             {{"kit", Color::Red(), Color::White(), Color::Red(), "plain"}});
    controller = &model->AddComponent<AnimationController>();
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / Frame)); ++i) scene.RunFrame(Frame);
  }
  /// How far the foot of `leg` is ahead of its hip along the model's forward (+z), in leg lengths.
  float FootAhead(const char* leg) {
    // A hanging leg points along -y, so turning that unit vector by the hip's local rotation gives
    // the foot's direction. Its z is the sine of the swing: 0 when hanging, 0.5 at 30 degrees
    // forward, negative behind. A lean of the body is left out.
    return (FindFootballerPivot(*model, leg)->LocalRotation() * Vector3{0, -1, 0}).z;
  }

  Scene scene;
  GameObject* model = nullptr;
  AnimationController* controller = nullptr;
};

TEST_F(FootballerPosesTest, TheKickWindsUpMeetsTheBallOnTimeAndReturnsToIdle) {
  SetupFootballerAnimation(*controller);
  Run(1);
  ASSERT_EQ(controller->CurrentState(), poses::Idle);
  EXPECT_NEAR(FootAhead("RightLeg"), 0, 0.02f) << "standing: the legs hang straight";

  controller->SetTrigger("Kick");
  scene.RunFrame(Frame);
  ASSERT_EQ(controller->CurrentState(), poses::Kick);
  // Zero is also the failing value for the contact check: a kick that ends before its contact time
  // never records a foot position.
  float mostBehind = 0, aheadAtContact = 0;
  while (controller->CurrentState() == poses::Kick && controller->TimeInState() < 0.5f) {
    const float t = controller->TimeInState();
    scene.RunFrame(Frame);
    mostBehind = std::min(mostBehind, FootAhead("RightLeg"));
    // The time before the frame and the time after it straddle the contact time in one frame only,
    // so the foot is sampled once, at the first pose at or past contact.
    if (t < poses::KickContactTime && controller->TimeInState() >= poses::KickContactTime)
      aheadAtContact = FootAhead("RightLeg");
  }
  EXPECT_LT(mostBehind, -0.5f) << "the wind-up draws the right foot well behind the hip";
  EXPECT_GT(aheadAtContact, 0.3f) << "at the contact time the foot is through, in front of the hip";
  EXPECT_NEAR(FootAhead("LeftLeg"), 0, 0.2f) << "the standing leg stays under the body";

  Run(poses::KickDuration);  // the rest of the kick and the fade back
  EXPECT_EQ(controller->CurrentState(), poses::Idle);
  EXPECT_FALSE(controller->IsBlending());
  EXPECT_NEAR(FootAhead("RightLeg"), 0, 0.02f);
  EXPECT_EQ(controller->EnterCount(poses::Kick), 1);
}

TEST_F(FootballerPosesTest, FaceZoomFollowsTheBool) {
  SetupFootballerAnimation(*controller);
  Run(0.2f);
  EXPECT_FALSE(controller->GetBool("FaceZoom"));
  controller->SetBool("FaceZoom", true);
  Run(0.5f);
  EXPECT_EQ(controller->CurrentState(), poses::FaceZoom);
  // The torso's up axis tips forward by the sine of its lean, so 0.05 asks for about 3 degrees.
  const Vector3 headUp = FindFootballerPivot(*model, "Torso")->LocalRotation() * Vector3::Up();
  EXPECT_GT(headUp.z, 0.05f) << "the close-up leans the player towards the face camera in front";
  Run(2);
  EXPECT_EQ(controller->CurrentState(), poses::FaceZoom) << "held while the bool is true";
  controller->SetBool("FaceZoom", false);
  Run(0.5f);
  EXPECT_EQ(controller->CurrentState(), poses::Idle);
}

// Adding the parameter interface to the footballer fixture runs the test below once for each
// reaction name, with a fresh model each time.
class CoachReactionTest : public FootballerPosesTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(CoachReactionTest, EachReactionPlaysFromIdleAndReturns) {
  SetupCoachAnimation(*controller);
  Run(0.5f);
  const char* reaction = GetParam();
  // One name serves as both trigger and state, so the parameter can drive the machine and also be
  // compared with its current state.
  controller->SetTrigger(reaction);
  scene.RunFrame(Frame);
  EXPECT_EQ(controller->CurrentState(), reaction);
  float largestArmSwing = 0;
  // The state is checked on every frame, so a reaction that ends early fails at that frame. The
  // swing keeps the larger of the two arms, which lets one-armed gestures pass.
  for (float t = 0; t < 1.4f; t += Frame) {
    scene.RunFrame(Frame);
    for (const char* arm : {"LeftArm", "RightArm"})
      largestArmSwing = std::max(
          largestArmSwing,
          AngleBetween(FindFootballerPivot(*model, arm)->LocalRotation(), Quaternion::Identity()));
    ASSERT_EQ(controller->CurrentState(), reaction) << "a reaction lasts at least 1.4 s";
  }
  EXPECT_GT(largestArmSwing, 45) << "every reaction is a clear arm gesture";
  Run(0.9f);  // every reaction is over by 2 s, plus its fade
  EXPECT_EQ(controller->CurrentState(), poses::Idle);
}

// A reaction added here must share its name with its trigger, last between 1.4 and 2 s, and swing
// an arm by more than 45 degrees.
INSTANTIATE_TEST_SUITE_P(Coach, CoachReactionTest,
                         ::testing::Values(poses::Strong, poses::ThumbsUp, poses::Waving,
                                           poses::ThumbsDown, poses::Victory, poses::Cheer));

TEST_F(FootballerPosesTest, VictoryThrowsBothArmsUpAndOutToTheirOwnSides) {
  SetupCoachAnimation(*controller);
  Run(0.5f);
  controller->SetTrigger("Victory");
  Run(0.45f);
  const float headY = FindFootballerPivot(*model, "Head")->Position().y;
  for (const char* arm : {"LeftArm", "RightArm"}) {
    // The hand is a point half a unit down the arm in the shoulder's own frame. Taking it to world
    // space makes it follow the pose, so it can be compared with the head's world height.
    const Transform& shoulder = *FindFootballerPivot(*model, arm);
    const Vector3 hand =
        shoulder.TransformPoint({0, -0.5f, 0});  // about the arm's length down its hang
    EXPECT_GT(hand.y, headY + 0.2f) << arm << " is raised above the head";
    EXPECT_GT(std::fabs(hand.x), std::fabs(shoulder.Position().x) + 0.15f)
        << arm << " opens outwards, not across";
    // The absolute values above cannot tell left from right. The product is positive only if hand
    // and shoulder lie on the same side of x = 0, so an arm thrown across the body fails here.
    EXPECT_GT(hand.x * shoulder.Position().x, 0) << arm << " stays on its own side";
  }
}

TEST_F(FootballerPosesTest, AGoalsVictoryAndTheShotsCheerBothShowInTurn) {
  SetupCoachAnimation(*controller);
  Run(0.5f);
  // Both triggers are pending when the next frame runs, but only one can be taken from idle. The
  // other has to wait until the first reaction is over.
  controller->SetTrigger("Victory");  // the goal rule and the end of the shot, in one frame
  controller->SetTrigger("Cheer");
  Run(1);
  EXPECT_EQ(controller->CurrentState(), poses::Victory);
  EXPECT_TRUE(controller->IsTriggerPending("Cheer"));
  Run(1.5f);
  EXPECT_EQ(controller->CurrentState(), poses::Cheer)
      << "the waiting reaction follows once back in idle";
  Run(2.5f);
  EXPECT_EQ(controller->CurrentState(), poses::Idle);
  // One entry each shows that neither trigger was lost while waiting and neither reaction played
  // twice.
  EXPECT_EQ(controller->EnterCount(poses::Victory), 1);
  EXPECT_EQ(controller->EnterCount(poses::Cheer), 1);
}

}  // namespace
