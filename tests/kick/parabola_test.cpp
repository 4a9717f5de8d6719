// The parabola path: collecting points, the parts' geometry and timing, the stacked case, and the
// per-frame flight of the controller on a real scene.
#include "kick/parabola.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kick/parabola_controller.h"
#include "platform/scene.h"

using namespace Code::Game::Parabola;
#include "tests/support/expectations.h"

namespace {

/// A root with points named `names` at `positions`.
GameObject& MakePath(Scene& scene, const std::vector<std::pair<std::string, Vector3>>& points) {
  GameObject& root = scene.CreateObject("ParabolaRoot");
  for (const auto& [name, position] : points)
    scene.CreateObject(name, &root.transform()).transform().SetPosition(position);
  return root;
}

// Two parts from five points fit parts of three points that share the one between them, which is
// why an even count such as four cannot work.
TEST(ParabolaFlyTest, FivePointsMakeTwoPartsAndFourFail) {
  Scene scene;
  // The points are created out of order on purpose: in creation order index 1 would be P0, so
  // finding P1 there proves the sort.
  GameObject& five = MakePath(scene, {{"P3", {0, 0, 15}},
                                      {"P0", {0, 0, 0}},
                                      {"P4", {0, 0, 20}},
                                      {"P1", {0, 3, 5}},
                                      {"P2", {0, 0, 10}}});
  const auto fly = ParabolaFly::Build(five.transform());
  ASSERT_TRUE(fly);
  EXPECT_EQ(fly->PartCount(), 2);
  EXPECT_EQ(fly->Points()[1]->gameObject().Name(), "P1") << "sorted by name";

  // All four points sit at the origin, since the count alone has to cause the refusal. The message
  // begins with the root's name.
  GameObject& four = MakePath(scene, {{"P0", {}}, {"P1", {}}, {"P2", {}}, {"P3", {}}});
  std::string error;
  EXPECT_FALSE(ParabolaFly::Build(four.transform(), &error));
  EXPECT_EQ(error, "ParabolaRoot needs odd number of points");
  GameObject& none = scene.CreateObject("Empty");
  EXPECT_FALSE(ParabolaFly::Build(none.transform()));
}

TEST(ParabolaFlyTest, DurationFollowsThePolylineAndThePathPassesThroughItsPoints) {
  Scene scene;
  GameObject& root = MakePath(scene, {{"P0", {0, 0, 0}}, {"P1", {0, 5, 5}}, {"P2", {0, 0, 10}}});
  auto fly = ParabolaFly::Build(root.transform());
  ASSERT_TRUE(fly);
  fly->RefreshTransforms(1);
  // Each leg is sqrt(5² + 5²) = sqrt(50), so at speed 1 the flight takes about 14.14 s. The
  // straight legs set the time, not the longer curve.
  EXPECT_NEAR(fly->GetDuration(), 2 * std::sqrt(50.0f), 1e-3);
  ExpectNear(fly->GetPositionAtTime(fly->GetDuration() / 2), {0, 5, 5});
  ExpectNear(fly->GetPositionAtTime(fly->GetDuration()), {0, 0, 10});
  ExpectNear(fly->getHighestPoint(0), {0, 5, 5});
  fly->RefreshTransforms(0);  // a speed of 0 or less counts as 1
  EXPECT_NEAR(fly->GetDuration(), 2 * std::sqrt(50.0f), 1e-3);
}

TEST(ParabolaFlyTest, StackedPointsMoveOnlyVertically) {
  Scene scene;
  // The points differ by at most 0.05 in x and z, close enough to count as stacked. The flight
  // must then keep P0's x and z exactly, not drift towards 1.05 or 2.05.
  GameObject& root =
      MakePath(scene, {{"P0", {1, 0, 2}}, {"P1", {1.05f, 4, 2}}, {"P2", {1, 0.5f, 2.05f}}});
  auto fly = ParabolaFly::Build(root.transform());
  fly->RefreshTransforms(1);
  for (float t : {0.1f, 0.4f, 0.8f}) {
    const Vector3 p = fly->GetPositionAtTime(t * fly->GetDuration());
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.z, 2);
  }
}

TEST(ParabolaFlyTest, ThreeEqualXValuesAreNudgedNotRejected) {
  // With equal x values a fit through three points would divide by zero, giving infinite or NaN
  // coefficients.
  const Parabola2D curve({0, 0}, {0, 1}, {0, 2});
  EXPECT_TRUE(std::isfinite(curve.a) && std::isfinite(curve.b) && std::isfinite(curve.c));
}

TEST(ParabolaControllerTest, FlightAdvancesFollowsMovesOfTheRootAndEnds) {
  Scene scene;
  GameObject& root = MakePath(scene, {{"P0", {0, 0, 0}}, {"P1", {0, 5, 5}}, {"P2", {0, 0, 10}}});
  GameObject& ball = scene.CreateObject("Ball");
  ParabolaController& path = ball.AddComponent<ParabolaController>();
  // The fields must be set before the first frame, because that frame builds the path from them.
  path.ParabolaRoot = &root;
  path.Target = &ball.transform();
  path.Autostart = false;
  path.Speed = 10;
  scene.RunFrame(0.1f);  // start: builds the path
  path.FollowParabola();
  EXPECT_TRUE(path.Animation);
  scene.RunFrame(0.1f);
  const Vector3 first = ball.transform().Position();
  EXPECT_GT(first.z, 0);

  // The ball is not a child of the root, so it can only reach x = 1 if the flight reads the moved
  // points.
  root.transform().SetPosition({1, 0, 0});
  scene.RunFrame(0.1f);
  EXPECT_NEAR(ball.transform().Position().x, 1, 1e-4) << "the whole path moved with its root";

  // About 14.14 units at speed 10 take some 15 frames. The cap of 30 makes a flight that never
  // ends fail instead of hang.
  for (int i = 0; i < 30 && path.Animation; ++i) scene.RunFrame(0.1f);
  EXPECT_FALSE(path.Animation);
  EXPECT_GE(ball.transform().Position().z, 10) << "the last frame runs slightly past the end point";

  path.StopFollowParabola();
  path.FollowParabola();
  // No frame runs after the call, so starting a flight must itself place the ball.
  EXPECT_NEAR(ball.transform().Position().z, 0, 1e-4) << "a new flight starts at the first point";
}

TEST(RayTest, ClosestPointAndDistance) {
  // Along the z axis the nearest point keeps z = 7, leaving an offset of (3, 4) and so a distance
  // of 5.
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  ExpectNear(ClosestPointInLine(ray, {3, 4, 7}), {0, 0, 7});
  EXPECT_NEAR(DistanceToLine(ray, {3, 4, 7}), 5, 1e-5);
}

}  // namespace
