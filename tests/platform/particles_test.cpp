// Particle effects: play and stop reach child effects, clearing leaves nothing on show, the pool's
// capacity holds under any emission, cycles end or loop, and the sprite mesh follows the particles.
#include "platform/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/camera.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace {

constexpr float Frame = 1.0f / 60;

// A looping emitter with one fixed lifetime, so its count levels off near rate * 0.5: about 15
// particles at 30 per second. That is well below the default capacity of 64.
ParticleEffectSettings Stream(float rate, int max = 64) {
  ParticleEffectSettings s;
  s.EmissionRate = rate;
  s.MaxParticles = max;
  s.Looping = true;
  s.LifetimeMin = s.LifetimeMax = 0.5f;
  return s;
}

/// A camera, and an effect tree: "Root" with "Child" under it and "Grandchild" under that.
class ParticlesTest : public ::testing::Test {
 protected:
  // Nothing is played here; each test starts the tree itself. The stored pointers refer to
  // components of the scene's objects, so they are usable only while those objects exist.
  void SetUp() override {
    Debug::SetEcho(false);
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.transform().SetPosition({0, 2, -10});
    GameObject& r = scene.CreateObject("Root");
    root = &r.AddComponent<ParticleEffect>(Stream(30));
    GameObject& c = scene.CreateObject("Child", &r.transform());
    child = &c.AddComponent<ParticleEffect>(Stream(20));
    GameObject& g = scene.CreateObject("Grandchild", &c.transform());
    grandchild = &g.AddComponent<ParticleEffect>(Stream(10));
  }
  // Rounds to whole frames because the division may land just below one: 0.3 s is 18 frames, and
  // truncating 17.999 would drop the last.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / Frame)); ++i) scene.RunFrame(Frame);
  }

  Scene scene;
  ParticleEffect* root = nullptr;
  ParticleEffect* child = nullptr;
  ParticleEffect* grandchild = nullptr;
};

TEST_F(ParticlesTest, PlayAndStopReachEveryDescendantEffect) {
  Run(0.2f);
  EXPECT_EQ(root->TotalParticleCount(), 0) << "nothing plays until asked";

  root->Play();
  for (ParticleEffect* e : {root, child, grandchild}) EXPECT_TRUE(e->IsPlaying()) << e->Name();
  Run(0.3f);
  for (ParticleEffect* e : {root, child, grandchild}) EXPECT_GT(e->ParticleCount(), 0) << e->Name();
  // The total covers the effect and its descendants, while ParticleCount covers one effect alone.
  EXPECT_EQ(root->TotalParticleCount(),
            root->ParticleCount() + child->ParticleCount() + grandchild->ParticleCount());

  root->Stop();  // stop and clear, children included
  for (ParticleEffect* e : {root, child, grandchild}) {
    EXPECT_FALSE(e->IsPlaying()) << e->Name();
    EXPECT_EQ(e->ParticleCount(), 0) << e->Name();
  }
  Run(0.5f);
  EXPECT_EQ(root->TotalParticleCount(), 0) << "a stopped effect emits nothing more";
  // Checking the counts is not enough: a mesh left from the last frame could still be drawn, so
  // the renderer must be hidden and the mesh emptied as well.
  EXPECT_FALSE(root->Renderer()->Visible);
  EXPECT_EQ(root->SpriteMesh()->VertexCount(), 0) << "cleared particles leave nothing drawn";
}

// The child is hidden before the stop, so the walk down the tree must not skip inactive objects;
// otherwise old particles would reappear when the child is shown again.
TEST_F(ParticlesTest, StopAndClearWorksOnAHiddenEffectAndPlayingAChildLeavesItsParent) {
  root->Play();
  Run(0.3f);
  child->gameObject().SetActive(false);  // the goal hides its coin's object
  root->Stop();
  EXPECT_EQ(child->ParticleCount(), 0) << "an inactive descendant is cleared too";
  EXPECT_EQ(grandchild->ParticleCount(), 0);

  child->gameObject().SetActive(true);
  child->Play();
  EXPECT_FALSE(root->IsPlaying()) << "Play reaches down the tree, never up";
  EXPECT_TRUE(grandchild->IsPlaying());
}

TEST_F(ParticlesTest, StopWithoutClearLetsTheParticlesLiveOut) {
  root->Play();
  Run(0.3f);
  const int shown = root->ParticleCount();
  ASSERT_GT(shown, 0);
  // Ends emission only: the count is unchanged right after the call, and from then on it can only
  // fall.
  root->Stop(false);
  EXPECT_EQ(root->ParticleCount(), shown);
  EXPECT_FALSE(root->IsEmitting());
  Run(0.2f);
  EXPECT_LE(root->ParticleCount(), shown) << "no new ones";
  // Together with the 0.2 s above this makes 0.6 s since the stop, so even a particle born in the
  // last emitting frame has expired, in the children too.
  Run(0.4f);  // longer than the 0.5 s lifetime
  EXPECT_EQ(root->TotalParticleCount(), 0);
}

TEST_F(ParticlesTest, ThePoolNeverGrowsPastItsCapacity) {
  GameObject& o = scene.CreateObject("Flood");
  auto& flood = o.AddComponent<ParticleEffect>(Stream(5000, 16));
  // Taken before the first particle exists. If the pool grew later, the vector would reallocate
  // and this address would change.
  const Particle* storage = flood.Particles().data();
  flood.Play();
  // 5000 per second is about 83 particles a frame against 16 places, so the pool is full from the
  // start and the limit is tested in every frame.
  for (int i = 0; i < 60; ++i) {
    scene.RunFrame(Frame);
    ASSERT_LE(flood.ParticleCount(), 16);
  }
  EXPECT_EQ(flood.ParticleCount(), 16);
  EXPECT_GT(flood.DroppedCount(), 0) << "what does not fit is dropped and counted";
  EXPECT_EQ(flood.Particles().data(), storage) << "the pool was reserved once and never moved";
  EXPECT_EQ(flood.Particles().capacity(), 16u);
}

TEST_F(ParticlesTest, ABurstCycleEndsAndPlayStartsANewOne) {
  ParticleEffectSettings s;
  s.EmissionRate = 0;
  // The later burst is listed first, so an effect that walked the list in order without sorting
  // would miss the one at time 0 or fire it late.
  s.Bursts = {{0.1f, 5}, {0, 7}};  // out of order on purpose
  s.Duration = 0.3f;
  s.LifetimeMin = s.LifetimeMax = 0.4f;
  GameObject& o = scene.CreateObject("Burst");
  auto& burst = o.AddComponent<ParticleEffect>(s);
  burst.Play();
  scene.RunFrame(Frame);
  EXPECT_EQ(burst.ParticleCount(), 7);
  Run(0.1f);
  EXPECT_EQ(burst.ParticleCount(), 12);
  // Now about 0.37 s in: past the 0.3 s duration, but the first burst lives until about 0.4 s.
  // That gap is where IsEmitting and IsPlaying differ.
  Run(0.25f);
  EXPECT_FALSE(burst.IsEmitting()) << "a cycle that does not loop ends after its duration";
  EXPECT_TRUE(burst.IsPlaying()) << "...but plays on while its particles live";
  burst.Play();  // a new bounce while the last puff still shows
  EXPECT_TRUE(burst.IsEmitting());
  scene.RunFrame(Frame);
  // At least 7, not exactly: particles of the previous cycle may still be alive beside the new
  // burst.
  EXPECT_GE(burst.ParticleCount(), 7);
  Run(1);
  EXPECT_FALSE(burst.IsPlaying());
  EXPECT_EQ(burst.ParticleCount(), 0);
}

// Eight cycles of 0.25 s. Throwing away the fraction of a particle owed at each cycle end could
// lose up to one per cycle, more than the tolerance of 1. The capacity of 200 keeps drops out of
// the count.
TEST_F(ParticlesTest, ARateIsKeptOverALoopingRun) {
  GameObject& o = scene.CreateObject("Rate");
  ParticleEffectSettings s = Stream(40, 200);
  s.LifetimeMin = s.LifetimeMax = 10;  // nothing dies during the run
  s.Duration = 0.25f;                  // several cycles
  auto& rate = o.AddComponent<ParticleEffect>(s);
  rate.Play();
  Run(2);
  EXPECT_NEAR(rate.ParticleCount(), 80, 1) << "40 per second for 2 s, across cycle ends";
}

TEST_F(ParticlesTest, WorldParticlesStayBehindAMovingEffectLocalOnesTravelWithIt) {
  for (bool world : {true, false}) {
    ParticleEffectSettings s;
    s.EmissionRate = 0;
    s.Bursts = {{0, 10}};
    s.StartSpeedMin = s.StartSpeedMax = 0;
    s.LifetimeMin = s.LifetimeMax = 5;
    s.WorldSpace = world;
    GameObject& o = scene.CreateObject(world ? "World" : "Local");
    auto& effect = o.AddComponent<ParticleEffect>(s);
    effect.Play();
    scene.RunFrame(Frame);
    // Moved only after the burst has been emitted at the origin, so the next frame's mesh shows
    // which space the particles are kept in.
    o.transform().SetPosition({0, 0, 50});
    scene.RunFrame(Frame);
    const Mesh& mesh = *effect.SpriteMesh();
    // Four vertices for each of the ten sprites.
    ASSERT_EQ(mesh.VertexCount(), 40);
    std::string why;
    EXPECT_TRUE(mesh.IsValid(&why)) << why;
    // The mesh is drawn at the object: world particles left at the origin sit 50 m behind it.
    const float drawnZ = o.transform().TransformPoint(mesh.BoundsCenter()).z;
    EXPECT_NEAR(drawnZ, world ? 0.0f : 50.0f, 0.01f) << (world ? "world" : "local");
    EXPECT_TRUE(effect.Renderer()->Visible);
  }
}

// Half a turn about x points the object's up axis at the ground. The 30 degree spread is too
// narrow to change the sign of the vertical speed, so the sign alone tells which up was used.
TEST_F(ParticlesTest, AnEffectAlignedToTheWorldPuffsUpwardsOnAnUpsideDownObject) {
  for (bool aligned : {true, false}) {
    ParticleEffectSettings s;
    s.EmissionRate = 0;
    s.Bursts = {{0, 20}};
    s.SpreadAngle = 30;
    s.AlignToWorld = aligned;
    GameObject& o = scene.CreateObject("Rolled");
    o.transform().SetRotation(Quaternion::Euler(180, 0, 0));  // a ball that has rolled half a turn
    auto& effect = o.AddComponent<ParticleEffect>(s);
    effect.Play();
    scene.RunFrame(Frame);
    // Stops the test here if nothing was emitted, since the loop below would pass on an empty
    // pool.
    ASSERT_EQ(effect.ParticleCount(), 20);
    for (const Particle& p : effect.Particles())
      EXPECT_EQ(p.Velocity.y > 0, aligned)
          << (aligned ? "world up" : "the object's up, which points down");
  }
}

TEST_F(ParticlesTest, GravityPullsParticlesDown) {
  ParticleEffectSettings s;
  s.EmissionRate = 0;
  s.Bursts = {{0, 4}};
  s.StartSpeedMin = s.StartSpeedMax = 0;
  s.LifetimeMin = s.LifetimeMax = 5;
  s.Gravity = 9.8f;
  GameObject& o = scene.CreateObject("Falling");
  auto& effect = o.AddComponent<ParticleEffect>(s);
  effect.Play();
  Run(1);
  // From rest, half of 9.8 * 1 squared is 4.9. The last frame alone covers about 0.16 units, so
  // 0.2 allows for the frame of birth and the order of integration.
  for (const Particle& p : effect.Particles()) EXPECT_NEAR(p.Position.y, -4.9f, 0.2f);
}

/// Each preset, played in an empty world for 5 s: it shows particles, fits its pool, and (unless it
/// loops) is over by then.
class PresetTest : public ParticlesTest, public ::testing::WithParamInterface<int> {};

TEST_P(PresetTest, PlaysWithinItsPool) {
  // The test parameter indexes this array, so its length must match the range given to the suite
  // below.
  const ParticleEffectSettings presets[] = {GroundHitDust(), GoalMoney(), GoalCoins(),
                                            SpecialCoinGlow()};
  const ParticleEffectSettings& s = presets[GetParam()];
  GameObject& o = scene.CreateObject("Preset");
  auto& effect = o.AddComponent<ParticleEffect>(s);
  effect.Play();
  // The peak is kept because an effect that does not loop has no particles left after the 5 s.
  int most = 0;
  for (int i = 0; i < 300; ++i) {
    scene.RunFrame(Frame);
    most = std::max(most, effect.ParticleCount());
  }
  EXPECT_GT(most, 5);
  EXPECT_EQ(effect.DroppedCount(), 0) << "the pool is sized for the preset's emission";
  EXPECT_EQ(effect.IsPlaying(), s.Looping);
  EXPECT_GT(s.StartColor.a, 0.5f);
}

// The end of the range is exclusive: 0 to 3, one per preset. A preset added to the array is not
// tested until this bound is raised.
INSTANTIATE_TEST_SUITE_P(Presets, PresetTest, ::testing::Range(0, 4));

}  // namespace
