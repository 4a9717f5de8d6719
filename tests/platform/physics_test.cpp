// Physics through the real scene: bodies and colliders stepped by the frame loop at the fixed
// 0.02 s, contacts and trigger entries as behaviours receive them, queries, and the write-back.
#include "platform/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/log.h"

namespace {

constexpr float Step = 0.02f;  // one frame of exactly one fixed step

/// Keeps every report its object receives; `onContact` lets a test act inside a report.
struct Recorder : Behaviour {
  void OnContact(const ContactReport& r) override {
    contacts.push_back(r);
    if (onContact) onContact(r);
  }
  void OnTriggerEntry(const TriggerReport& r) override { triggers.push_back(r); }
  std::vector<ContactReport> contacts;
  std::vector<TriggerReport> triggers;
  std::function<void(const ContactReport&)> onContact;
};

class PhysicsTest : public ::testing::Test {
 protected:
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) scene.RunFrame(Step);
  }

  /// A static box 40 x 1 x 40 whose top face is at y = 0, on the layer "Ground".
  GameObject& MakeGround(PhysicsMaterial material = {}) {
    GameObject& ground = scene.CreateObject("ground");
    ground.SetLayer(groundLayer);
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>(Vector3{40, 1, 40}).SetMaterial(material);
    return ground;
  }

  /// A dynamic ball of radius 0.5 at `position`.
  GameObject& MakeBall(Vector3 position, PhysicsMaterial material = {},
                       Transform* parent = nullptr) {
    GameObject& ball = scene.CreateObject("ball", parent);
    ball.transform().SetPosition(position);
    ball.AddComponent<Rigidbody>();
    ball.AddComponent<SphereCollider>(0.5f).SetMaterial(material);
    return ball;
  }

  Scene scene;
  PhysicsWorld physics{scene};
  const int groundLayer = scene.DefineLayer("Ground");
  const int goalLayer = scene.DefineLayer("Goal");
  const int ballLayer = scene.DefineLayer("Ball");
};

TEST_F(PhysicsTest, TheWorldIsReachedFromItsScene) {
  EXPECT_EQ(scene.TryService<PhysicsWorld>(), &physics);
  Scene other;
  EXPECT_EQ(other.TryService<PhysicsWorld>(), nullptr);
}

TEST_F(PhysicsTest, ABallDroppedOnTheGroundComesToRestAtItsRadius) {
  MakeGround();
  GameObject& ball = MakeBall({0, 3, 0});
  Run(20);
  EXPECT_LT(ball.transform().Position().y, 2.9f) << "gravity pulls it down";
  Run(230);  // 5 s in all
  const Vector3 p = ball.transform().Position();
  EXPECT_NEAR(p.y, 0.5f, 0.02f);
  EXPECT_NEAR(p.x, 0, 1e-3f);
  EXPECT_NEAR(p.z, 0, 1e-3f);
  EXPECT_LT(ball.GetComponent<Rigidbody>()->Velocity().Length(), 0.05f);
}

struct BounceCase {
  ECombineMode ballMode, groundMode;
  float combined;  // the bounciness the pair should use
};

TEST_F(PhysicsTest, BouncinessCombinesByTheStrongerMode) {
  // Ball 0.8, ground 0.5: a bounce keeps `combined` of the speed, so the rebound reaches combined^2
  // of the drop height.
  const BounceCase cases[] = {
      {ECombineMode::MAXIMUM, ECombineMode::AVERAGE, 0.8f},
      {ECombineMode::AVERAGE, ECombineMode::AVERAGE, 0.65f},
      {ECombineMode::AVERAGE, ECombineMode::MINIMUM, 0.5f},
      {ECombineMode::MULTIPLY, ECombineMode::MINIMUM, 0.4f},
      {ECombineMode::AVERAGE, ECombineMode::MAXIMUM, 0.8f},
  };
  for (const BounceCase& c : cases) {
    Scene s;
    PhysicsWorld world(s);
    GameObject& ground = s.CreateObject("ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>(Vector3{40, 1, 40})
        .SetMaterial({0.5f, 0.6f, c.groundMode, ECombineMode::AVERAGE});
    GameObject& ball = s.CreateObject("ball");
    ball.transform().SetPosition({0, 2.5f, 0});  // 2 units of fall to the resting height
    ball.AddComponent<Rigidbody>().SetDrag(0);
    ball.AddComponent<SphereCollider>(0.5f).SetMaterial(
        {0.8f, 0.6f, c.ballMode, ECombineMode::AVERAGE});

    bool falling = true;
    float peak = 0;
    for (int i = 0; i < 150; ++i) {
      s.RunFrame(Step);
      const float y = ball.transform().Position().y;
      const float vy = ball.GetComponent<Rigidbody>()->Velocity().y;
      if (falling && vy > 0) falling = false;
      if (!falling && vy <= 0) break;  // the top of the first rebound
      if (!falling) peak = std::max(peak, y);
    }
    EXPECT_NEAR((peak - 0.5f) / 2.0f, c.combined * c.combined, 0.03f)
        << "ball mode " << static_cast<int>(c.ballMode) << ", ground mode "
        << static_cast<int>(c.groundMode);
  }
}

struct ForceCase {
  EForceMode mode;
  float expectedVelocity;  // units/s after one step, force 10 on 2 kg
};

TEST_F(PhysicsTest, AForceActsForOneStep) {
  const ForceCase cases[] = {
      {EForceMode::FORCE, 10 * Step / 2},
      {EForceMode::IMPULSE, 10.0f / 2},
      {EForceMode::VELOCITY_CHANGE, 10},
      {EForceMode::ACCELERATION, 10 * Step},
  };
  float x = 0;
  for (const ForceCase& c : cases) {
    GameObject& o = scene.CreateObject("free");  // each far from the others
    Rigidbody& body = o.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetMass(2);
    body.SetAngularDrag(0);
    o.AddComponent<SphereCollider>(0.5f);
    o.transform().SetPosition({x += 10, 100, 0});
    body.AddForce({0, 0, 10}, c.mode);
    Run(1);
    EXPECT_NEAR(body.Velocity().z, c.expectedVelocity, 1e-5f) << static_cast<int>(c.mode);
    EXPECT_NEAR(o.transform().Position().z, c.expectedVelocity * Step, 1e-5f)
        << "the step moved it with that speed";
    Run(1);
    EXPECT_NEAR(body.Velocity().z, c.expectedVelocity, 1e-5f) << "the force is used up";
    EXPECT_EQ(body.Velocity().y, 0) << "no gravity";
    scene.Destroy(o);
  }
}

TEST_F(PhysicsTest, AKinematicBodyIsNotReportedButEntersTriggersAndPushes) {
  MakeGround();
  GameObject& goal = scene.CreateObject("goal");
  goal.SetLayer(goalLayer);
  goal.transform().SetPosition({0, 1, 10});
  goal.AddComponent<BoxCollider>(Vector3{4, 2, 1}).SetIsTrigger(true);
  Recorder& goalReports = goal.AddComponent<Recorder>();

  GameObject& ball = MakeBall({0, 0.3f, 0});  // sunk into the ground: touching from the start
  ball.SetLayer(ballLayer);
  Rigidbody& body = *ball.GetComponent<Rigidbody>();
  body.SetIsKinematic(true);
  Recorder& ballReports = ball.AddComponent<Recorder>();

  // Carried along the road by game code, as a path would, through the goal.
  for (int i = 0; i <= 60; ++i) {
    ball.transform().SetPosition({0, 0.3f, i * 0.25f});
    Run(1);
  }
  EXPECT_TRUE(ballReports.contacts.empty()) << "kinematic contacts are not reported";
  ASSERT_EQ(ballReports.triggers.size(), 1u) << "but the goal is entered, once";
  EXPECT_EQ(ballReports.triggers[0].OtherLayer, goalLayer);
  EXPECT_EQ(ballReports.triggers[0].OtherObject.Get(), &goal);
  ASSERT_EQ(goalReports.triggers.size(), 1u) << "both sides hear of it";
  EXPECT_EQ(goalReports.triggers[0].OtherLayer, ballLayer);
  EXPECT_EQ(goalReports.triggers[0].OtherCollider.Get(), ball.GetComponent<Collider>());
  EXPECT_EQ(body.Velocity(), Vector3::Zero()) << "a kinematic body reports no velocity";

  // Turned dynamic while touching the ground: that contact is reported in its first dynamic step.
  body.SetIsKinematic(false);
  Run(1);
  ASSERT_EQ(ballReports.contacts.size(), 1u);
  EXPECT_EQ(ballReports.contacts[0].OtherLayer, groundLayer);

  // A kinematic paddle swept through a resting dynamic ball pushes it, silently.
  GameObject& rest = MakeBall({5, 0.5f, 0});
  Recorder& restReports = rest.AddComponent<Recorder>();
  GameObject& paddle = scene.CreateObject("paddle");
  paddle.transform().SetPosition({3, 0.6f, 0});
  Rigidbody& paddleBody = paddle.AddComponent<Rigidbody>();
  paddleBody.SetIsKinematic(true);
  paddle.AddComponent<BoxCollider>(Vector3{0.5f, 1, 2});
  Run(50);  // the ball settles; its landing contact with the ground is the one report so far
  const std::size_t landed = restReports.contacts.size();
  for (int i = 1; i <= 20; ++i) {
    paddleBody.MovePosition({3 + i * 0.1f, 0.6f, 0});
    Run(1);
  }
  EXPECT_GT(rest.GetComponent<Rigidbody>()->Velocity().x, 1.0f) << "pushed along +x";
  EXPECT_NEAR(paddle.transform().Position().x, 5, 1e-4f) << "MovePosition reached its target";
  EXPECT_EQ(restReports.contacts.size(), landed) << "the push is not a reported contact";
}

TEST_F(PhysicsTest, AContactIsReportedOnceWhenItBeginsToBothSides) {
  GameObject& ground = MakeGround();
  Recorder& groundReports = ground.AddComponent<Recorder>();
  GameObject& ball = MakeBall({0, 2, 0});
  ball.SetLayer(ballLayer);
  Recorder& ballReports = ball.AddComponent<Recorder>();
  Run(150);  // falls, lands, settles, lies still for seconds

  ASSERT_EQ(ballReports.contacts.size(), 1u) << "once, at the beginning, not every step";
  const ContactReport& r = ballReports.contacts[0];
  EXPECT_EQ(r.OtherLayer, groundLayer);
  EXPECT_EQ(r.OtherObject.Get(), &ground);
  EXPECT_EQ(r.ThisCollider.Get(), ball.GetComponent<Collider>());
  EXPECT_FALSE(r.OtherRigidbody) << "the ground is static";
  EXPECT_NEAR(r.Normal.y, 1, 1e-3f) << "from the ground towards the ball";
  EXPECT_LT(r.RelativeVelocity.y, -4) << "the ball was falling at about 6 units/s";
  EXPECT_NEAR(r.Point.y, 0, 0.2f);

  ASSERT_EQ(groundReports.contacts.size(), 1u);
  EXPECT_EQ(groundReports.contacts[0].OtherLayer, ballLayer);
  EXPECT_EQ(groundReports.contacts[0].OtherRigidbody.Get(), ball.GetComponent<Rigidbody>());
  EXPECT_NEAR(groundReports.contacts[0].Normal.y, -1, 1e-3f);

  // Lifted off and dropped again: a new contact.
  ball.transform().SetPosition({0, 2, 0});
  Run(100);
  EXPECT_EQ(ballReports.contacts.size(), 2u);
}

TEST_F(PhysicsTest, MoreTouchingPairsThanThePhysicsKeepsReadyStillCollide) {
  // The world keeps a small pool of contact records (a shot has a handful of contacts at once);
  // more than that at once must still land, rest and report, not fall through or stop the run.
  MakeGround();
  constexpr int Side = 12;  // 144 balls on the ground at once, each its own contact
  std::vector<Recorder*> reports;
  std::vector<GameObject*> balls;
  for (int i = 0; i < Side * Side; ++i) {
    GameObject& ball = MakeBall({-16.5f + 3.0f * (i % Side), 1.5f, -16.5f + 3.0f * (i / Side)});
    reports.push_back(&ball.AddComponent<Recorder>());
    balls.push_back(&ball);
  }
  Run(150);
  for (std::size_t i = 0; i < balls.size(); ++i) {
    EXPECT_NEAR(balls[i]->transform().Position().y, 0.5f, 0.02f) << "ball " << i;
    EXPECT_EQ(reports[i]->contacts.size(), 1u) << "ball " << i;
  }
}

struct RemovalCase {
  const char* name;
  std::function<void(GameObject&)> remove;
  std::size_t groundReports;  // what the ground's own behaviour still hears of that landing
};

TEST_F(PhysicsTest, ARemovedGroundLetsTheBallFallAndAReportMayRemoveThings) {
  // Each way of taking the ground away, done by the ball from inside its landing report, which it
  // receives first (its collider is the older one).
  const RemovalCase cases[] = {
      {"destroyed", [](GameObject& g) { g.scene().Destroy(g); }, 0},
      {"collider disabled", [](GameObject& g) { g.GetComponent<Collider>()->SetEnabled(false); },
       1},
      {"deactivated", [](GameObject& g) { g.SetActive(false); }, 0},
  };
  for (const RemovalCase& c : cases) {
    Scene s;
    PhysicsWorld world(s);
    GameObject& ball = s.CreateObject("ball");
    ball.transform().SetPosition({0, 1, 0});
    ball.AddComponent<Rigidbody>();
    ball.AddComponent<SphereCollider>(0.5f);
    ball.AddComponent<Recorder>().onContact = [&](const ContactReport& r) {
      c.remove(*r.OtherObject);
      s.Destroy(*r.ThisCollider);  // and the ball's own collider, while reports are handed out
    };
    GameObject& ground = s.CreateObject("ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>(Vector3{40, 1, 40});
    Recorder& groundReports = ground.AddComponent<Recorder>();
    for (int i = 0; i < 20; ++i) s.RunFrame(Step);
    EXPECT_EQ(world.ColliderCount(), 0) << c.name << ": both colliders left the world";
    const float y = ball.transform().Position().y;
    for (int i = 0; i < 20; ++i) s.RunFrame(Step);
    EXPECT_LT(ball.transform().Position().y, y - 0.5f) << c.name << ": nothing holds the ball up";
    if (c.groundReports == 0) continue;  // the ground's recorder may be gone
    EXPECT_EQ(groundReports.contacts.size(), c.groundReports) << c.name;
  }
}

TEST_F(PhysicsTest, OverlapSphereFindsWhatIsInRangeOnEveryLayer) {
  const auto place = [&](const char* name, Vector3 p, int layer, bool trigger) -> Collider& {
    GameObject& o = scene.CreateObject(name);
    o.SetLayer(layer);
    o.transform().SetPosition(p);
    BoxCollider& box = o.AddComponent<BoxCollider>(Vector3{2, 2, 2});
    box.SetIsTrigger(trigger);
    return box;
  };
  Collider& ground = place("ground", {0, 0, 100}, groundLayer, false);
  Collider& goal = place("goal", {70, 0, 100}, goalLayer, true);  // its near face is at x = 69
  Collider& plain = place("plain", {0, 40, 130}, 0, false);
  place("far", {90, 0, 100}, goalLayer, true);
  GameObject& ball = MakeBall({-50, 0, 100});  // a body is found too
  Collider& ballCollider = *ball.GetComponent<Collider>();

  // Asked in the frame the objects were made, before any step: the query sees them.
  std::vector<Collider*> found = physics.OverlapSphere({0, 0, 100}, 80);
  std::sort(found.begin(), found.end());
  std::vector<Collider*> expected{&ground, &goal, &plain, &ballCollider};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);

  EXPECT_EQ(physics.OverlapSphere({0, 0, 100}, 80, 1u << goalLayer), std::vector<Collider*>{&goal});
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 100}, 80, 0).empty());

  // Moved by game code: the query follows it, and so it does when its parent moves.
  goal.transform().SetPosition({200, 0, 100});
  EXPECT_EQ(physics.OverlapSphere({0, 0, 100}, 80, 1u << goalLayer), std::vector<Collider*>{});
  GameObject& holder = scene.CreateObject("holder");
  goal.transform().SetParent(&holder.transform());
  Run(1);
  holder.transform().SetPosition({-190, 0, 0});  // the goal at x = 10
  EXPECT_EQ(physics.OverlapSphere({0, 0, 100}, 80, 1u << goalLayer), std::vector<Collider*>{&goal});
}

TEST_F(PhysicsTest, CollidersSharingTheirTrianglesEachStandWhereAndAsLargeAsTheyAre) {
  // One flat 10 x 10 square at y = 1; three colliders share it, one of them twice the size.
  const auto square = std::make_shared<CollisionMesh>(
      CollisionMesh{{{-5, 1, -5}, {5, 1, -5}, {-5, 1, 5}, {5, 1, 5}}, {0, 2, 1, 1, 2, 3}});
  const auto make = [&](Vector3 at, float scale) {
    GameObject& o = scene.CreateObject("square");
    o.transform().SetPosition(at);
    o.transform().SetLocalScale(Vector3::One() * scale);
    o.AddComponent<MeshCollider>(square);
  };
  make({0, 0, 0}, 1);
  make({100, 0, 0}, 1);
  make({200, 0, 0}, 2);
  const struct { float x, height; } probes[] = {{0, 1}, {100, 1}, {200, 2}, {208, 2}, {106, -1}};
  for (const auto& probe : probes) {
    RaycastHit hit;
    const bool found = physics.Raycast({probe.x, 10, 0}, {0, -1, 0}, 20, hit);
    EXPECT_EQ(found, probe.height >= 0) << "x " << probe.x;
    if (found) {
      EXPECT_NEAR(hit.Point.y, probe.height, 1e-3f) << "x " << probe.x;
    }
  }
}

TEST_F(PhysicsTest, ADynamicChildWritesItsWorldPoseBackAndTeleportsWhenMoved) {
  MakeGround();
  GameObject& holder = scene.CreateObject("holder");
  holder.transform().SetPosition({10, 0, 0});
  holder.transform().SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));
  holder.transform().SetLocalScale({2, 2, 2});
  GameObject& ball = MakeBall({10, 3, 0}, {}, &holder.transform());
  ball.GetComponent<SphereCollider>()->SetRadius(
      0.25f);  // 0.5 in the world: the parent scales by 2
  Run(150);
  Vector3 p = ball.transform().Position();
  EXPECT_NEAR(p.x, 10, 1e-3f);
  EXPECT_NEAR(p.y, 0.5f, 0.02f);
  EXPECT_NEAR(ball.transform().LocalPosition().y, 0.25f, 0.01f)
      << "local values are the parent's units";

  // Game code moves it: the body goes there and falls from there, the parent untouched.
  ball.transform().SetPosition({-5, 2, 3});
  Run(1);
  p = ball.transform().Position();
  EXPECT_NEAR(p.x, -5, 1e-3f);
  EXPECT_NEAR(p.z, 3, 1e-3f);
  EXPECT_LT(p.y, 2.0f);
  EXPECT_GT(p.y, 1.9f);
  EXPECT_EQ(holder.transform().Position(), (Vector3{10, 0, 0}));
}

TEST_F(PhysicsTest, ATriggerChildMovesWithItsBody) {
  MakeGround();
  GameObject& ball = MakeBall({0, 5, 0});
  Recorder& ballReports = ball.AddComponent<Recorder>();
  GameObject& sensor = scene.CreateObject("sensor", &ball.transform());
  sensor.AddComponent<SphereCollider>(2.0f).SetIsTrigger(true);
  Recorder& sensorReports = sensor.AddComponent<Recorder>();
  Run(1);
  EXPECT_EQ(sensor.GetComponent<Collider>()->AttachedRigidbody(), ball.GetComponent<Rigidbody>());

  Run(100);
  ASSERT_EQ(sensorReports.triggers.size(), 1u) << "the sensor met the ground on the way down";
  EXPECT_EQ(sensorReports.triggers[0].OtherLayer, groundLayer);
  ASSERT_EQ(ballReports.triggers.size(), 1u) << "the body's object hears its child's entries too";
  EXPECT_EQ(ballReports.contacts.size(), 1u) << "and its own landing";
  EXPECT_NEAR(ball.transform().Position().y, 0.5f, 0.02f) << "the trigger holds nothing up";
}

TEST_F(PhysicsTest, SolidChildrenFormOneBody) {
  MakeGround();
  GameObject& body = scene.CreateObject("dumbbell");
  body.transform().SetPosition({0, 3, 0});
  Rigidbody& rigidbody = body.AddComponent<Rigidbody>();
  Recorder& bodyReports = body.AddComponent<Recorder>();
  GameObject* ends[2];
  for (int side = 0; side < 2; ++side) {
    ends[side] = &scene.CreateObject(side ? "right" : "left", &body.transform());
    ends[side]->transform().SetLocalPosition({side ? 1.0f : -1.0f, 0, 0});
    ends[side]->AddComponent<SphereCollider>(0.5f);
    ends[side]->AddComponent<Recorder>();
  }
  Run(300);
  EXPECT_EQ(physics.BodyCount(), 1);
  for (GameObject* end : ends) {
    EXPECT_NEAR(end->transform().Position().y, 0.5f, 0.02f) << end->Name();
    EXPECT_EQ(end->GetComponent<Collider>()->AttachedRigidbody(), &rigidbody);
    EXPECT_EQ(end->GetComponent<Recorder>()->contacts.size(), 1u) << end->Name() << " landed once";
  }
  EXPECT_EQ(bodyReports.contacts.size(), 2u) << "the body's object hears both of its children";
}

TEST_F(PhysicsTest, AFastBallDoesNotPassThroughThinSurfaces) {
  // Faster than its radius per step: without a sweep it would be past the surface before touching.
  for (const bool mesh : {true, false}) {
    Scene s;
    PhysicsWorld world(s);
    GameObject& surface = s.CreateObject("surface");
    if (mesh) {
      surface.AddComponent<MeshCollider>(
          std::vector<Vector3>{{-50, 0, -50}, {50, 0, -50}, {-50, 0, 50}, {50, 0, 50}},
          std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3});
    } else {
      surface.transform().SetPosition({0, -0.05f, 0});
      surface.AddComponent<BoxCollider>(Vector3{100, 0.1f, 100});
    }
    GameObject& ball = s.CreateObject("ball");
    ball.transform().SetPosition({0, 5.37f, 0});
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({0, -80, 0});  // 1.6 units a step
    ball.AddComponent<SphereCollider>(0.5f).SetMaterial({0.8f, 0.6f, ECombineMode::MAXIMUM});
    float lowest = 10;
    for (int i = 0; i < 20; ++i) {
      s.RunFrame(Step);
      lowest = std::min(lowest, ball.transform().Position().y);
    }
    EXPECT_GT(lowest, 0.45f) << (mesh ? "mesh" : "box");
    EXPECT_NEAR(body.Velocity().y, 0.8f * 80, 0.5f) << "and it bounced as a slow one would";
  }
}

TEST_F(PhysicsTest, BadMeshDataIsLoggedAndLeftOut) {
  LogCapture log;
  Debug::SetEcho(false);
  GameObject& o = scene.CreateObject("dune");
  o.AddComponent<MeshCollider>(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}},
                               std::vector<std::uint32_t>{0, 1, 7});
  Run(1);
  Debug::SetEcho(true);
  EXPECT_TRUE(log.ContainsFragment("has no usable triangles"));
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 5), std::vector<Collider*>{});
}

TEST_F(PhysicsTest, AMeshDuneCatchesTheBall) {
  // A concave triangle strip, as dunes are made: a ramp rising along +z.
  GameObject& dune = scene.CreateObject("dune");
  dune.AddComponent<MeshCollider>(
      std::vector<Vector3>{{-5, 0, -5}, {5, 0, -5}, {-5, 2, 5}, {5, 2, 5}},
      std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3});
  GameObject& ball = MakeBall({0, 4, 0});
  const auto surface = [](float z) { return (z + 5) / 5; };  // the ramp's height at z
  Run(60);                                                   // lands after about 0.7 s
  Run(30);
  const Vector3 p = ball.transform().Position();
  EXPECT_NEAR(p.y - surface(p.z), 0.5f / std::sqrt(1 + 0.04f), 0.03f)
      << "on the slope, not through it";
  EXPECT_LT(p.z, -0.1f) << "rolling down it, towards -z";

  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({3, 10, 0}, {0, -2, 0}, 20, hit));
  EXPECT_EQ(hit.HitCollider, dune.GetComponent<Collider>());
  EXPECT_NEAR(hit.Point.y, 1, 1e-3f);
  EXPECT_NEAR(hit.Distance, 9, 1e-3f);
  EXPECT_GT(hit.Normal.y, 0.95f);
  EXPECT_FALSE(physics.Raycast({3, 10, 0}, {0, -1, 0}, 5, hit)) << "out of reach";
}

TEST_F(PhysicsTest, TheSameInputsGiveTheSameResults) {
  const auto simulate = [] {
    Scene s;
    PhysicsWorld world(s);
    GameObject& ground = s.CreateObject("ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>(Vector3{40, 1, 400}).SetMaterial({0.3f, 0.8f});
    GameObject& ball = s.CreateObject("ball");
    ball.transform().SetPosition({0, 3, 0});
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    ball.AddComponent<SphereCollider>(0.5f).SetMaterial({0.7f, 0.5f, ECombineMode::MAXIMUM});
    body.SetVelocity({1.5f, 4, 12});
    body.SetAngularVelocity({300, 40, 0});
    std::vector<Vector3> path;
    for (int i = 0; i < 200; ++i) {
      if (i == 50) body.AddForce({0, 0, 1000});
      s.RunFrame(Step);
      path.push_back(ball.transform().Position());
    }
    return path;
  };
  const std::vector<Vector3> first = simulate();
  EXPECT_EQ(first, simulate());
  EXPECT_GT(first.back().z, 20) << "it really went somewhere";
}

}  // namespace
