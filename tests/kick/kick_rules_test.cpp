// The rules of a shot on the real game world: the arrow's sweep and zones, the kick's timeline,
// the end point's factors, special coins near it, the reward and goal rules, the bounce force,
// steering's band and easing, and road streaming.
#include <gtest/gtest.h>

#include <set>

#include "game/game_controller.h"
#include "kick/arrow_controller.h"
#include "kick/ball.h"
#include "kick/camera_controller.h"
#include "kick/goal.h"
#include "kick/parabola_controller.h"
#include "kick/player_input_controller.h"
#include "kick/road.h"
#include "kick/shot_result_view.h"
#include "kick/timed_tap_controller.h"
#include "platform/animation.h"
#include "platform/numbers.h"
#include "platform/physics.h"
#include "platform/ui/text.h"
#include "screens/coach_ui_controller.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "tests/test_support.h"

using namespace Code::Game;
using TimedTap::ETapColor;
using TimedTap::ETapTiming;

namespace {

// Starts a whole game on an empty directory for each test and runs two frames before the body
// begins. The references below are bound in order of declaration, so `game` has to stay above
// them.
class KickTest : public ::testing::Test {
 protected:
  KickTest() { game.RunFrames(2); }

  /// A goal trigger of its own at `position` (world), carrying the special coin when `coin`.
  Goal& AddGoal(Vector3 position, bool coin = false) {
    GameObject& object = game.scene->CreateObject("TestGoal");
    object.SetLayer(game.scene->NameToLayer("Goal"));
    object.transform().SetPosition(position);
    // A trigger reports the ball's passage without stopping it.
    object.AddComponent<BoxCollider>(Vector3{4, 2, 1}).SetIsTrigger(true);
    Goal& goal = object.AddComponent<Goal>();
    goal.SetHasSpecialCurrency(coin);
    return goal;
  }

  TempDir dir;
  GameSceneFixture game{dir.Path()};
  GameController& controller = *game.refs.Controller;
  GameModel& gameModel = *game.refs.Model;
  Road& road = *game.refs.Road;
  PlayerData& profile = *gameModel.PlayerData;
  Parabola::Ball& ball = Parabola::Ball::Instance();
  TimedTap::TimedTapController& tap = TimedTap::TimedTapController::Instance();
};

// The arrow's position is a function of time alone: a straight run from -0.65 to 0.65 in one
// second and back in the next. At 1000.25 s it is a quarter second into a sweep, so x = -0.65 +
// 0.25 * 1.3 = -0.325.
TEST(ArrowTest, TheSweepFollowsTheGlobalClock) {
  struct Case {
    double time;
    float x;
  };
  for (const Case c : {Case{0, -0.65f}, Case{0.5, 0}, Case{1, 0.65f}, Case{1.5, 0}, Case{2, -0.65f},
                       Case{1000.25, -0.325f}})
    EXPECT_NEAR(TimedTap::ArrowController::SweepX(c.time), c.x, 1e-5) << c.time;
  // Steps of 0.013 s do not line up with the turning points, so the bound is tested at many uneven
  // places over two and a half sweeps.
  for (double t = 0; t < 5; t += 0.013) {
    EXPECT_LE(std::abs(TimedTap::ArrowController::SweepX(t)), 0.65f + 1e-6f);
  }
}

// Runs without the game or its physics: the entry reports are built by hand, and the zone's tag is
// what tells the arrow its colour.
TEST(ArrowTest, TheZoneEnteredLastGivesTheColour) {
  Scene scene;
  TimedTap::ArrowController& arrow =
      scene.CreateObject("Arrow").AddComponent<TimedTap::ArrowController>();
  EXPECT_EQ(arrow.CurrentOverlappingColor(), ETapColor::RED) << "before any zone";
  const auto enter = [&](const char* tag) {
    GameObject& zone = scene.CreateObject("zone");
    zone.SetTag(tag);
    TriggerReport report;
    report.OtherObject = &zone;
    arrow.OnTriggerEntry(report);
  };
  enter("Orange-Yellow");
  EXPECT_EQ(arrow.CurrentOverlappingColor(), ETapColor::ORANGEYELLOW);
  enter("Yellow");
  EXPECT_EQ(arrow.CurrentOverlappingColor(), ETapColor::YELLOW);
  enter("Blue");
  EXPECT_EQ(arrow.CurrentOverlappingColor(), ETapColor::YELLOW) << "other tags change nothing";
  enter("Orange");
  EXPECT_EQ(arrow.CurrentOverlappingColor(), ETapColor::ORANGE);
}

TEST_F(KickTest, TheTapsZoneIsReadThroughThePhysicalBar) {
  // The arrow stands over the bar's centre at 0.5 s into each two-second sweep.
  while (std::abs(TimedTap::ArrowController::SweepX(game.scene->Time().Time)) > 0.02f)
    game.RunFrames(1);
  EXPECT_EQ(tap.arrow->CurrentOverlappingColor(), ETapColor::RED);
  // The arrow moves 1.3 units a second, about 0.022 a frame at 60 frames a second. Both loops
  // accept a wider window than that, 0.04 above and 0.06 here, so the arrow cannot jump over it
  // and the loops end.
  while (std::abs(TimedTap::ArrowController::SweepX(game.scene->Time().Time) - 0.6f) > 0.03f)
    game.RunFrames(1);
  // Leaves the physics time to report the zone that the arrow has just reached.
  game.RunFrames(2);
  EXPECT_EQ(tap.arrow->CurrentOverlappingColor(), ETapColor::YELLOW);
}

TEST_F(KickTest, TheKickRunsOnItsTimeline) {
  AnimationController* kicker = tap.characterAnimator;
  ASSERT_NE(kicker, nullptr);
  // Only the growth of the counts is tested, so triggers and pulses from start-up do not matter.
  const int kicksBefore = kicker->TriggerCount("Kick");
  const int pulsesBefore = game.haptics->PulseCount();
  tap.PerformTap();
  EXPECT_TRUE(tap.BallIsKicked) << "set inside the tap";
  EXPECT_FALSE(controller.CoachUIController->IsSmall());
  EXPECT_GT(Code::Game::Camera::CameraController::Instance().CurrentZDamping(), 0);
  // From the tap onwards, steering moves the root of the ball's path.
  EXPECT_EQ(PlayerInputController::Instance().Target,
            &road.BallParabolaController->ParabolaRoot->transform());
  tap.PerformTap();  // ignored during the kick
  EXPECT_EQ(tap.arrow->IsMoving(), false);

  // The runs add up to 1.02, 2.02, 2.37 and 2.44 s after the tap. Each check thus falls just after
  // its event, and the last two enclose the launch at 2.4 s.
  game.RunSeconds(1.02f);
  EXPECT_TRUE(controller.CoachUIController->IsSmall()) << "at 1 s";
  EXPECT_EQ(kicker->TriggerCount("Kick"), kicksBefore);
  game.RunSeconds(1.0f);
  EXPECT_EQ(kicker->TriggerCount("Kick"), kicksBefore + 1) << "at 2 s";
  EXPECT_FALSE(ball.hasBeenKicked);
  game.RunSeconds(0.35f);
  EXPECT_FALSE(ball.hasBeenKicked) << "still on the foot at 2.35 s";
  game.RunSeconds(0.07f);
  EXPECT_TRUE(ball.hasBeenKicked) << "launched at 2.4 s";
  // One pulse for the whole kick, counted from before the tap.
  EXPECT_EQ(game.haptics->PulseCount(), pulsesBefore + 1);
  EXPECT_TRUE(PlayerInputController::Instance().TakeInput);
  EXPECT_EQ(profile.Settings.Shots, 1);
  game.RunFrames(2);
  EXPECT_TRUE(controller.InGameUIController->IsOpen());
}

TEST_F(KickTest, EndPointFactorsAndTheirExample) {
  // Read before the first call, because every offset is measured from the road's original end
  // point. The calls do not add up: the second row lands 55 ahead of the start, not 145.
  const float startZ = road.parabolaEndPoint->Position().z;
  struct Case {
    ETapTiming timing;
    int power;
    float offset;
  };
  // The offset is the power level times a factor for the timing: 90 / 5 = 18 for perfect, 15 for
  // well done, 37.5 / 3 = 12.5 for okay and 55 / 5 = 11 for bad. Power 0 moves nothing.
  for (const Case c : {Case{ETapTiming::PERFECT, 5, 90}, Case{ETapTiming::BAD, 5, 55},
                       Case{ETapTiming::OKAY, 3, 37.5f}, Case{ETapTiming::WELLDONE, 1, 15},
                       Case{ETapTiming::PERFECT, 0, 0}}) {
    profile.Statistics.PowerLevel = c.power;
    road.SetParabolaEndPoint(c.timing);
    EXPECT_NEAR(road.parabolaEndPoint->Position().z, startZ + c.offset, 1e-3) << c.power;
  }
  // 99 is a marker value that the call must overwrite even though it goes on to refuse the timing.
  road.BallParabolaController->Speed = 99;
  game.log.Clear();
  // A value outside the enum. The refusal comes after the speed and the end point have been put
  // back, and before any offset is applied.
  road.SetParabolaEndPoint(static_cast<ETapTiming>(7));
  EXPECT_TRUE(game.log.ContainsFragment("argument out of range: timing"));
  EXPECT_NEAR(road.parabolaEndPoint->Position().z, startZ, 1e-3) << "no end point is moved";
  EXPECT_NE(road.BallParabolaController->Speed, 99) << "the speed is restored first";
}

// The sphere reaches from z = 35 to z = 195, so the goal at 190 is inside and the one at 200 is
// not. The x of 5000 keeps these goals away from those on the road.
TEST_F(KickTest, SpecialCoinsGoToGoalsInTheSphereAhead) {
  profile.Statistics.BounceLevel = 10;  // the sphere's centre is 115 units ahead, radius 80
  const Vector3 centre{5000, 0, 0};
  std::vector<Goal*> three = {&AddGoal({5000, 0, 115}), &AddGoal({5040, 0, 115}),
                              &AddGoal({5000, 0, 190})};
  AddGoal({5000, 0, 200});  // just outside
  road.SetGoalsNearEndPoint(centre);
  for (Goal* goal : three)
    EXPECT_FALSE(goal->HasSpecialCurrecny()) << "three colliders mark nothing";

  // The fourth collider is what makes the rule act. Exactly three goals are then marked, and since
  // the test does not depend on which three, it only counts them.
  Goal& fourth = AddGoal({4960, 0, 115});
  road.SetGoalsNearEndPoint(centre);
  int marked = 0;
  for (Goal* goal : {three[0], three[1], three[2], &fourth}) marked += goal->HasSpecialCurrecny();
  EXPECT_EQ(marked, 3);
}

// Two goals and two rocks give four colliders, enough for the rule to act, but the rocks carry no
// goal. The marking has to stop at two instead of looking for a third.
TEST_F(KickTest, WithFewerPendingGoalsThanThreeAsManyAsThereAreAreMarked) {
  const Vector3 centre{-5000, 0, 0};
  profile.Statistics.BounceLevel = 0;
  Goal& a = AddGoal({-5000, 0, 100});
  Goal& b = AddGoal({-5020, 0, 100});
  for (float x : {-4980.0f, -4960.0f}) {  // solid colliders without goals fill the sphere
    GameObject& rock = game.scene->CreateObject("Rock");
    rock.transform().SetPosition({x, 0, 100});
    rock.AddComponent<BoxCollider>();
  }
  road.SetGoalsNearEndPoint(centre);
  EXPECT_TRUE(a.HasSpecialCurrecny());
  EXPECT_TRUE(b.HasSpecialCurrecny());
}

// The distance is divided by 100, rounded with halves going to the even number, and multiplied by
// 500. So 150 gives 1.5, then 2, then 1000; 250 gives 2.5 and also 2; 350 gives 3.5, then 4, then
// 2000. The text drops the fraction, so 1234.6 reads 1,234.
TEST_F(KickTest, TheRewardIsPricedByTheHundredHalvesToEven) {
  struct Case {
    float z;
    int reward;
    const char* text;
  };
  for (const Case c :
       {Case{49, 0, "49"}, Case{150, 1000, "150"}, Case{250, 1000, "250"}, Case{350, 2000, "350"},
        Case{1234, 6000, "1,234"}, Case{1234.6f, 6000, "1,234"}}) {
    // Each row is a shot of its own, so the ball is reset before it is placed.
    ball.Reset();
    ball.transform().SetPosition({0, 0.11f, c.z});
    ball.StopBallMovement();
    EXPECT_EQ(ball.lastCurrencyReward, c.reward) << c.z;
    EXPECT_EQ(ball.DistanceText(), c.text);
    EXPECT_EQ(ball.RewardText(), "+" + std::to_string(c.reward));
  }
}

// Mended fault: a shot of 190.6 showed 191 m and set BEST 190 m. The shot's figure is the one the
// record keeps (truncated), and only a record that grows reads as a new best.
TEST_F(KickTest, TheShotsFigureIsTheRecordItSets) {
  struct Case {
    float z;
    const char* text;
    int record;
    bool newBest;
  };
  profile.Statistics.TopDistance = 0;
  // The rows build on each other through the stored record. 190.9 is cut to 190, which only equals
  // the record and is no new best; 191.2 is cut to 191 and beats it.
  for (const Case c : {Case{190.6f, "190", 190, true}, Case{190.9f, "190", 190, false},
                       Case{120, "120", 190, false}, Case{191.2f, "191", 191, true}}) {
    ball.Reset();
    ball.FollowParabola();  // the record is taken at the launch
    ball.transform().SetPosition({0, 0.11f, c.z});
    ball.StopBallMovement();
    EXPECT_EQ(ball.DistanceText(), c.text) << c.z;
    EXPECT_EQ(profile.Statistics.TopDistance, c.record) << c.z;
    EXPECT_EQ(ball.SetNewBest(), c.newBest) << c.z;
  }
}

// Mended faults: the in-game counter went on counting (60, 62 m) behind the result card's 56 m
// while the ball rolled on after a goal, and the road's markers, dropping from high up, passed
// behind the currency display ("+500" over the coin chip).
TEST_F(KickTest, AfterTheShotTheCounterHoldsItsFigureAndTheMarkersShowOnlyNearTheirRest) {
  const auto* live = game.scene->FindObjectOfType<UI::LiveDistanceLabel>();
  ASSERT_NE(live, nullptr);
  ball.Reset();
  ball.transform().SetPosition({0, 0.11f, 56.4f});
  ball.StopBallMovement();
  EXPECT_EQ(ball.DistanceMarkerText->Alpha(), 0) << "not shown while high up";
  game.RunSeconds(0.3f);
  EXPECT_EQ(ball.CurrencyRewardMarkerText->Alpha(), 0);
  // Moves the ball on after the shot has ended. A counter that still followed it would read 62
  // instead of the 56 that 56.4 was cut to.
  ball.transform().SetPosition({0, 0.11f, 62.2f});  // still rolling on its path
  // About 1.1 s after the stop, the markers have finished dropping and may be seen.
  game.RunSeconds(0.8f);
  EXPECT_EQ(live->label->GetText(), "56 m") << "the shot's figure, as the card says";
  EXPECT_EQ(ball.DistanceMarkerText->Alpha(), 1) << "shown at rest";
  EXPECT_EQ(ball.CurrencyRewardMarkerText->Alpha(), 1);
}

TEST_F(KickTest, TheFiguresOfABallFarBeyondAnyRoadStayInRange) {
  ball.Reset();
  // The distance in metres is itself beyond a 32-bit integer, and so is the reward, so both have
  // to be limited before they are converted.
  ball.transform().SetPosition({0, 0.11f, 3e9f});  // 30 million hundreds: 15 billion coins
  ball.StopBallMovement();
  EXPECT_EQ(ball.lastCurrencyReward, INT32_MAX);
  EXPECT_EQ(profile.Statistics.TopDistance, INT32_MAX);
  ball.Reset();
  ball.transform().SetPosition({0, 0.11f, 3e9f});
  TriggerReport report;
  // The goal stands off to the side, so the ball meets it only through this report.
  report.OtherObject = &AddGoal({100, 1, 0}).gameObject();
  report.OtherLayer = game.scene->NameToLayer("Goal");
  ball.OnTriggerEntry(report);
  // Doubling a reward already at the limit would overflow if it were done in 32 bits.
  EXPECT_EQ(ball.lastCurrencyReward, INT32_MAX) << "doubled for the goal, still in range";
  game.RunFrames(1);
  const auto* live = game.scene->FindObjectOfType<UI::LiveDistanceLabel>();
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->label->GetText(), "2,147,483,647 m");
}

// At 250 the plain reward is 1000, as in the pricing test, and the goal makes it 2000. The report
// is passed in by hand, so the number of goal hits is known exactly.
TEST_F(KickTest, AGoalDoublesTheRewardAndDelaysTheGameOverScreen) {
  ball.transform().SetPosition({0, 0.11f, 250});
  TriggerReport report;
  GameObject& goalObject =
      AddGoal({100, 1, 250}, true).gameObject();  // away from the ball: only this report
  report.OtherObject = &goalObject;
  report.OtherLayer = game.scene->NameToLayer("Goal");
  ball.OnTriggerEntry(report);
  EXPECT_EQ(ball.lastCurrencyReward, 2000);
  EXPECT_TRUE(ball.ReceiveSpecialCurrency());
  EXPECT_EQ(profile.Statistics.Accuracy, 1);
  // The two runs put the checks at 2.9 s and 3.1 s after the goal.
  game.RunSeconds(2.9f);
  EXPECT_FALSE(controller.GameOverUIController->IsOpen());
  game.RunSeconds(0.2f);
  EXPECT_TRUE(controller.GameOverUIController->IsOpen()) << "3 s after the goal";

  ball.OnTriggerEntry(report);  // a second goal volume runs the whole rule again
  EXPECT_EQ(profile.Statistics.Accuracy, 2);

  ball.AddFinalCurrecny();
  // Still 2000 after the second report: the reward is worked out afresh each time, not doubled
  // again or added to the last.
  EXPECT_EQ(profile.Inventory.SoftCurrency, 2000);
  EXPECT_EQ(profile.Inventory.HardCurrency, 2);
  EXPECT_TRUE(gameModel.FlashSoftCurrency);
  EXPECT_TRUE(gameModel.FlashHardCurrency);
  // The reward is cleared once paid, so that it is not left over to be paid again.
  EXPECT_EQ(ball.lastCurrencyReward, 0);
  // Reads the profile back from the settings store, which shows that the payment was written out
  // and not just changed in memory.
  const auto stored = PlayerData::CreateFromJSON(game.settings.GetString(PlayerData::StoreKey));
  EXPECT_EQ(stored->Inventory.HardCurrency, 2) << "the payment saved";
  EXPECT_EQ(stored->Statistics.Accuracy, 2);
}

TEST_F(KickTest, ABallStoppedDeadAfterItsFirstBounceStillEndsTheShot) {
  // A z velocity of exactly 0 never satisfies the rest check; half a second at speed <= 1 does.
  ball.hasBeenKicked = true;
  // The body has to be simulated for its velocity to count, and without gravity the ball hangs at
  // its height instead of picking up speed again.
  ball.rb->SetIsKinematic(false);
  ball.rb->SetUseGravity(false);
  ball.transform().SetPosition({0, 5, 80});
  ContactReport ground;
  ground.OtherLayer = game.scene->NameToLayer("Ground");
  ball.OnContact(ground);
  // The contact gives the ball a bounce, so the velocity is cleared here and once more after a
  // frame, in case the push arrives during that frame.
  ball.rb->SetVelocity({0, 0, 0});
  game.RunFrames(1);
  ball.rb->SetVelocity({0, 0, 0});
  // Checks just short of the half second and then just past it.
  game.RunSeconds(0.45f);
  EXPECT_FALSE(ball.grounded);
  game.RunSeconds(0.1f);
  EXPECT_TRUE(ball.grounded) << "ended after 0.5 s at rest";
  EXPECT_FALSE(ball.hasBeenKicked);
  EXPECT_EQ(ball.DistanceText(),
            FormatN0(Parabola::Ball::WholeMetres(ball.transform().Position().z)))
      << "measured where it stands";
}

// The force is 1000 + 6 * level, so level 10 gives 1060. The largest level gives 6 * 2147483647 +
// 1000 = 12884902882, a product that has to be formed in a type wider than 32 bits.
TEST_F(KickTest, TheBounceForceGrowsWithTheBounceLevel) {
  for (const auto& [level, force] : {std::pair{0, 1000.0f},
                                     {1, 1006.0f},
                                     {10, 1060.0f},
                                     {99, 1594.0f},
                                     {INT32_MAX, 12884902882.0f} /* no 32-bit overflow */}) {
    profile.Statistics.BounceLevel = level;
    EXPECT_FLOAT_EQ(ball.CalculateBounceForce(), force);
  }
}

TEST_F(KickTest, OnlyTheMiddleThirdOfTheScreenSteers) {
  PlayerInputController& steering = PlayerInputController::Instance();
  steering.Reset();
  const float width = static_cast<float>(game.input.ScreenWidth());
  struct Case {
    float x;
    float input;
  };
  // The order of the rows matters, because a finger outside the band keeps the last input. The
  // band's very edge, width / 3, leaves 0.5 as it was, and 0.95 leaves 0.8.
  for (const Case c : {Case{width / 2, 0.5f}, Case{width / 3, 0.5f}, Case{width * 0.6f, 0.8f},
                       Case{width * 0.95f, 0.8f}, Case{width * 0.4f, 0.2f}}) {
    game.input.SetPointer(true, {c.x, 500});
    EXPECT_NEAR(steering.HandleInput(), c.input, 1e-3) << c.x;
  }
  game.input.SetPointer(false, {0, 0});
  EXPECT_NEAR(steering.HandleInput(), 0.2f, 1e-3) << "no finger: unchanged";
}

TEST_F(KickTest, AResetPutsThePathsRootAndTheSteeringBackToTheCentre) {
  PlayerInputController& steering = PlayerInputController::Instance();
  Transform& root = road.BallParabolaController->ParabolaRoot->transform();
  const float width = static_cast<float>(game.input.ScreenWidth());
  // Holds a finger at `fingerX` for 1.5 s, long enough for the eased root to get near its goal.
  const auto steerRoot = [&](float fingerX) {
    steering.Target = &root;  // as the kick does
    steering.TakeInput = true;
    game.input.SetPointer(true, {fingerX, 500});
    game.RunSeconds(1.5f);
  };
  steerRoot(width * 0.6f);  // input 0.8: towards x = 2.4
  // The root must clearly have left the centre, or the check after the reset would prove nothing.
  ASSERT_GT(root.Position().x, 1);
  controller.Reset();
  EXPECT_EQ(root.Position(), Vector3::Zero()) << "the shot was left before its first bounce";
  // A finger resting outside the band keeps the input it had: after a reset, the centre's.
  steerRoot(width * 0.1f);
  // Had the reset put back only the root and not the input, the old 0.8 would have drawn it
  // towards 2.4 again.
  EXPECT_NEAR(root.Position().x, 0, 1e-3);
  game.input.SetPointer(false, {0, 0});
}

// The easing time depends on how much of its bounce speed the ball still has: 1 s before any
// bounce, 2.5 s at half speed. A finger in the middle of the screen keeps the steering active
// without pulling to either side.
TEST_F(KickTest, SteeringEasesMoreSlowlyAsTheBallSlows) {
  PlayerInputController& steering = PlayerInputController::Instance();
  GameObject& target = game.scene->CreateObject("Target");
  steering.Target = &target.transform();
  steering.TakeInput = true;
  game.input.SetPointer(true, {static_cast<float>(game.input.ScreenWidth()) / 2, 500});
  game.RunFrames(3);
  EXPECT_FLOAT_EQ(steering.SmoothTime(), 1) << "before the first bounce";

  ball.StartZVelocitySet = true;
  ball.StartZVelocity = 20;
  // After the first bounce, with the ball at half its bounce speed, the easing takes 2.5 s.
  ball.rb->SetIsKinematic(false);
  // Without gravity or a kinematic body, the ball's speed comes from the velocity set here and the
  // bounce.
  ball.rb->SetUseGravity(false);
  ball.rb->SetVelocity({0, 0, 10});
  ContactReport ground;
  ground.OtherLayer = game.scene->NameToLayer("Ground");
  ball.hasBeenKicked = true;
  ball.OnContact(ground);
  // Set again after the contact, so that the steering has a target whatever the contact did to the
  // earlier one.
  steering.Target = &target.transform();
  game.RunFrames(2);
  ball.StartZVelocitySet = true;
  // The bounce has changed the ball's speed, so the starting speed is set to twice whatever it is
  // now. That fixes the ratio at one half without having to know the speed.
  ball.StartZVelocity = 2 * ball.ZVelocity();
  game.RunFrames(1);
  EXPECT_NEAR(steering.SmoothTime(), 2.5f, 0.05f);
}

// The gap is measured from the ball to the spawn point: 750.5 is still too far, and 750 is close
// enough.
TEST_F(KickTest, ARoadSegmentSpawnsWhenTheBallComesWithin750Units) {
  const int before = road.SegmentsSpawned();
  const float spawnZ = road.WorldSegmentSpawnPoint->transform().Position().z;
  ball.transform().SetPosition({0, 0.11f, spawnZ - 750.5f});
  game.RunFrames(1);
  EXPECT_EQ(road.SegmentsSpawned(), before);
  ball.transform().SetPosition({0, 0.11f, spawnZ - 750});
  game.log.Clear();
  game.RunFrames(1);
  EXPECT_EQ(road.SegmentsSpawned(), before + 1) << "a gap of exactly 750 spawns";
  EXPECT_TRUE(game.log.Contains("Setting new endpoint!"));
  EXPECT_NEAR(road.WorldSegmentSpawnPoint->transform().Position().z, spawnZ + 500, 1e-2);
  // The spawn point has moved 500 further on, which makes the gap about 1250. Without that move
  // every frame would spawn another segment.
  game.RunFrames(3);
  EXPECT_EQ(road.SegmentsSpawned(), before + 1) << "the new spawn point is far ahead";
  ball.Reset();
}

// The damping is held at 10 for the given second and then falls to 0 over 2.5 s. The checks come
// at 0.9 s, at 2.25 s, which is halfway down and so near 5, and at 3.65 s, just after the end at
// 3.5 s.
TEST_F(KickTest, TheCamerasFollowIsLoosenedAtTheKickAndEasedBack) {
  Code::Game::Camera::CameraController& rig = Code::Game::Camera::CameraController::Instance();
  rig.SetCameraZDamp(10, 1);
  game.RunSeconds(0.9f);
  EXPECT_FLOAT_EQ(rig.CurrentZDamping(), 10) << "held for the first second";
  game.RunSeconds(0.1f + 1.25f);
  EXPECT_NEAR(rig.CurrentZDamping(), 5, 0.3f) << "halfway down the 2.5 s ease";
  game.RunSeconds(1.4f);
  EXPECT_LT(rig.CurrentZDamping(), 0.1f);
  EXPECT_GE(rig.CurrentZDamping(), 0) << "close to, not below, zero";
}

TEST(TapModelTest, EveryLineCanBeDrawnAndTriggersFollowTheTiming) {
  TimedTap::TimedTapModel model;
  model.Words = {"first", "last"};
  std::set<std::string> seen;
  // With 200 draws from two lines, missing one of them by chance is practically impossible, so a
  // set of one means a line cannot be reached.
  for (int i = 0; i < 200; ++i) seen.insert(model.GetRandomLine());
  EXPECT_EQ(seen.size(), 2u) << "the last line is reachable too";
  EXPECT_STREQ(TimedTap::CoachTriggerFor(ETapTiming::OKAY), "Waving");
  EXPECT_STREQ(TimedTap::CoachTriggerFor(ETapTiming::PERFECT), "Strong");
  // A timing outside the enum has no trigger, and callers get a null pointer instead of a name.
  EXPECT_EQ(TimedTap::CoachTriggerFor(static_cast<ETapTiming>(9)), nullptr);
  model.Words.clear();
  // With no words left there is nothing to draw from, and the result is an empty line.
  EXPECT_EQ(model.GetRandomLine(), "");
}

TEST_F(KickTest, AnOkayTapReachesEveryCoach) {
  // Only the model for an okay tap is played, and it is handed the whole list of coaches, so that
  // one call must reach them all.
  for (TimedTap::TimedTapModel& model : tap.timedTapModels)
    if (model.Timing == ETapTiming::OKAY) model.PlayCoachAnimation(controller.CoachAnimators);
  // Checked before the loop, which would pass without testing anything if the list were empty.
  ASSERT_EQ(controller.CoachAnimators.size(), 4u);
  for (AnimationController* coach : controller.CoachAnimators)
    EXPECT_EQ(coach->TriggerCount("Waving"), 1);
}

}  // namespace
