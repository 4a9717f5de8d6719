// Tweens: timing and easing (ease-out quadratic by default), zero-length tweens, delays, loops,
// sequences (append after, join alongside, callbacks, intervals), killing (by handle, by target,
// and silently when the target is destroyed), and the relative rotation. The real scene is stepped
// at 60 frames per second with the tween stage registered.
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace {

// Steps a real scene frame by frame and checks the values that tweens leave on transforms, canvas
// groups, images and plain variables. The fixture owns one scene and one tween engine; a test asks
// the engine for a tween, lets RunSeconds pass frames, then reads the target and the tween's
// handle. Time moves only through those frames, so a change seen before them was made inside the
// tween call itself. Two tests do without the fixture: the easing curves need no scene, and the
// service test controls the engine's lifetime itself.
class TweenTest : public ::testing::Test {
 protected:
  TweenTest() { scene.AddStage(EFrameStage::TWEENS, tweens); }

  void RunSeconds(float seconds) {
    // Rounds to the nearest frame, since a bare cast would drop a frame whenever the float product
    // fell just below a whole number. For example, 0.2 seconds gives 12 frames.
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) scene.RunFrame(1.0f / 60);
  }

  GameObject& Object(const char* name = "Object") { return scene.CreateObject(name); }

  // Declared before the engine, which takes the scene in its initializer. Destruction runs the
  // other way, so the engine goes while its scene still exists.
  Scene scene;
  Tweens tweens{scene};
};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Covers the whole enum only while OUT_BOUNCE is its last value; a curve added after it would be
  // skipped here.
  for (int e = 0; e <= static_cast<int>(EEase::OUT_BOUNCE); ++e) {
    EXPECT_NEAR(Ease(static_cast<EEase>(e), 0), 0, 1e-5) << e;
    EXPECT_NEAR(Ease(static_cast<EEase>(e), 1), 1, 1e-5) << e;
  }
  struct Case {
    EEase ease;
    float half;
  };
  // The midpoints tell the curves apart where their ends cannot: ease-out quadratic gives 1 - 0.5²
  // = 0.75, ease-out cubic 1 - 0.5³ = 0.875.
  for (const Case c :
       {Case{EEase::LINEAR, 0.5f}, Case{EEase::OUT_QUAD, 0.75f}, Case{EEase::IN_QUAD, 0.25f},
        Case{EEase::IN_OUT_QUAD, 0.5f}, Case{EEase::OUT_CUBIC, 0.875f}})
    EXPECT_NEAR(Ease(c.ease, 0.5f), c.half, 1e-5) << static_cast<int>(c.ease);
  EXPECT_GT(Ease(EEase::OUT_BACK, 0.7f), 1.0f) << "overshoots before settling";
}

TEST_F(TweenTest, AtHalfTimeAnEaseOutQuadraticTweenIsThreeQuartersOfTheWay) {
  auto& group = Object().AddComponent<CanvasGroup>();
  group.SetAlpha(0);
  Tween fade = tweens.Fade(group, 1, 1.0f);
  EXPECT_FLOAT_EQ(group.Alpha(), 0) << "nothing moves before the first tween stage";
  RunSeconds(0.5f);
  EXPECT_NEAR(group.Alpha(), 0.75f, 1e-4);
  EXPECT_TRUE(fade.IsActive());
  RunSeconds(0.5f);
  EXPECT_FLOAT_EQ(group.Alpha(), 1);
  EXPECT_TRUE(fade.IsComplete());
  // A finished tween leaves the engine's count, yet its handle can still answer IsComplete.
  EXPECT_EQ(tweens.ActiveCount(), 0);

  // Scaled time: at half speed, one second of frames is half a second of tween.
  GameObject& mover = Object("Mover");
  tweens.LocalMoveX(mover.transform(), 10, 1.0f).SetEase(EEase::LINEAR);
  scene.Time().TimeScale = 0.5f;
  RunSeconds(1.0f);
  // Sixty frames at half scale make 0.5 s of a linear tween, so x is 10 × 0.5 = 5. The default
  // curve would give 7.5.
  EXPECT_NEAR(mover.transform().LocalPosition().x, 5, 1e-3);
}

TEST_F(TweenTest, EachKindOfTargetReachesItsEndValue) {
  GameObject& ui = Object("Panel");
  auto& rect = ui.AddComponent<RectTransform>();
  auto& image = ui.AddComponent<Image>();
  GameObject& body = Object("Body");
  body.transform().SetLocalPosition({1, 2, 3});
  float value = 0;
  tweens.AnchorPosY(rect, -200, 0.5f);
  tweens.AnchorPosX(rect, 50, 0.5f);  // the two axes run side by side
  tweens.Fade(image, 0.25f, 0.5f);
  // This tween and the fade above both drive the image's alpha. They end on the same 0.25, so the
  // final colour does not depend on which writes last.
  tweens.ColorTo(image, {1, 0, 0, 0.25f}, 0.5f);
  tweens.MoveY(body.transform(), 7, 0.5f);
  tweens.Scale(body.transform(), 2, 0.5f);
  // The setter writes to a local by reference, so that variable must outlive the tween.
  tweens.To([&] { return value; }, [&](float v) { value = v; }, 42, 0.5f);
  RunSeconds(0.6f);
  EXPECT_NEAR(rect.AnchoredPosition().x, 50, 1e-4);
  EXPECT_NEAR(rect.AnchoredPosition().y, -200, 1e-4);
  EXPECT_EQ(image.GetColor(), Color(1, 0, 0, 0.25f));
  EXPECT_EQ(body.transform().Position(), Vector3(1, 7, 3)) << "one axis: the others stay";
  EXPECT_EQ(body.transform().LocalScale(), Vector3(2, 2, 2));
  EXPECT_FLOAT_EQ(value, 42);
}

TEST_F(TweenTest, RotateByTurnsFromTheCurrentRotationAboutALocalAxis) {
  GameObject& card = Object("Card");
  card.transform().SetLocalRotation(Quaternion::AngleAxis(90, Vector3::Up()));
  tweens.RotateBy(card.transform(), Vector3::Forward(), 180, 1.0f).SetEase(EEase::LINEAR);
  RunSeconds(0.5f);
  // The right-hand factor applies first, which makes the turn local to the card. Right then swings
  // onto the up axis and the turn about up leaves it there; with the factors swapped it would end
  // along the forward axis.
  const Quaternion expected =
      Quaternion::AngleAxis(90, Vector3::Up()) * Quaternion::AngleAxis(90, Vector3::Forward());
  const Vector3 probe = card.transform().LocalRotation() * Vector3::Right();
  const Vector3 wanted = expected * Vector3::Right();
  EXPECT_NEAR(probe.x, wanted.x, 1e-4);
  EXPECT_NEAR(probe.y, wanted.y, 1e-4);
  EXPECT_NEAR(probe.z, wanted.z, 1e-4);
}

TEST_F(TweenTest, AZeroLengthTweenAppliesAtOnceInsideTheCall) {
  auto& group = Object().AddComponent<CanvasGroup>();
  Tween set = tweens.Fade(group, 0.3f, 0);
  EXPECT_FLOAT_EQ(group.Alpha(), 0.3f);
  EXPECT_TRUE(set.IsComplete());
  bool told = false;
  set.OnComplete([&] { told = true; });
  EXPECT_TRUE(told) << "OnComplete on a finished tween runs at once";

  // Delayed, it waits instead and starts from the value it found.
  group.SetAlpha(1);
  // Fade has already set alpha to 0 by the time SetDelay runs, so the delay must also restore the
  // 1 checked below.
  tweens.Fade(group, 0, 0).SetDelay(0.5f);
  EXPECT_FLOAT_EQ(group.Alpha(), 1);
  RunSeconds(0.4f);
  EXPECT_FLOAT_EQ(group.Alpha(), 1);
  RunSeconds(0.2f);
  EXPECT_FLOAT_EQ(group.Alpha(), 0);
}

TEST_F(TweenTest, AppendedTweensRunAfterAndJoinedOnesAlongside) {
  GameObject& ball = Object("Ball");
  auto& group = Object("Label").AddComponent<CanvasGroup>();
  group.SetAlpha(0);
  std::vector<std::string> log;
  Sequence s = tweens.CreateSequence();
  // The timeline is: first move 0 to 1 s, callback at 1 s, second move 1 to 2 s with the fade
  // joined from 1 to 1.5 s, then the interval up to 2.5 s. Join lines up with the latest appended
  // tween, not with the start of the sequence.
  s.Append(tweens.LocalMoveX(ball.transform(), 1, 1.0f).SetEase(EEase::LINEAR))
      .AppendCallback([&] { log.push_back("first done"); })
      .Append(tweens.LocalMoveX(ball.transform(), 3, 1.0f).SetEase(EEase::LINEAR))
      .Join(tweens.Fade(group, 1, 0.5f).SetEase(EEase::LINEAR))
      .AppendInterval(0.5f)
      .OnComplete([&] { log.push_back("sequence done"); });
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  RunSeconds(0.5f);
  EXPECT_NEAR(ball.transform().LocalPosition().x, 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(group.Alpha(), 0) << "the joined fade starts with the second move";
  EXPECT_TRUE(log.empty());
  RunSeconds(0.75f);  // 1.25 s: second move a quarter done, from where the first ended
  // The second move takes its start value when its turn comes: 1 + (3 - 1) × 0.25 = 1.5. Had it
  // kept the 0 from its creation, x would be 0.75.
  EXPECT_NEAR(ball.transform().LocalPosition().x, 1.5f, 1e-3);
  EXPECT_NEAR(group.Alpha(), 0.5f, 1e-3);
  EXPECT_EQ(log, std::vector<std::string>{"first done"});
  RunSeconds(0.75f);  // 2 s: both moves over, the interval runs
  EXPECT_NEAR(ball.transform().LocalPosition().x, 3, 1e-4);
  EXPECT_FLOAT_EQ(group.Alpha(), 1);
  EXPECT_TRUE(s.IsActive());
  RunSeconds(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"first done", "sequence done"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, AZeroLengthTweenInASequenceWaitsForItsPlace) {
  auto& group = Object().AddComponent<CanvasGroup>();
  Sequence s = tweens.CreateSequence();
  s.AppendInterval(0.5f).Append(tweens.Fade(group, 0, 0));
  // Relies on a new CanvasGroup having alpha 1, as the test never sets it.
  EXPECT_FLOAT_EQ(group.Alpha(), 1) << "put back until the sequence reaches it";
  RunSeconds(0.4f);
  EXPECT_FLOAT_EQ(group.Alpha(), 1);
  RunSeconds(0.2f);
  EXPECT_FLOAT_EQ(group.Alpha(), 0);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
  GameObject& arrow = Object("Arrow");
  tweens.LocalMoveY(arrow.transform(), 1, 0.5f).SetEase(EEase::LINEAR).SetLoops(2, ELoopType::YOYO);
  RunSeconds(0.75f);
  // One leg up takes 0.5 s, and 0.25 s of the way back brings y from 1 to 0.5.
  EXPECT_NEAR(arrow.transform().LocalPosition().y, 0.5f, 1e-3) << "half way back";
  RunSeconds(0.5f);
  EXPECT_NEAR(arrow.transform().LocalPosition().y, 0, 1e-5) << "a yoyo of two ends where it began";

  int rounds = 0;
  Sequence pulse = tweens.CreateSequence();
  pulse.AppendCallback([&] { ++rounds; }).AppendInterval(0.25f).SetLoops(-1);
  RunSeconds(1.0f);
  // Rounds begin at 0, 0.25, 0.5 and 0.75 s. A fifth may fall on the 1 s boundary, depending on
  // how the frame times add up, hence bounds and not an exact count.
  EXPECT_GE(rounds, 4);
  EXPECT_TRUE(pulse.IsActive());
  pulse.Kill();
  RunSeconds(0.5f);
  // Without the kill, another half second would add two rounds and pass this limit.
  EXPECT_LE(rounds, 5);
}

TEST_F(TweenTest, KillingStopsAndCompletingJumpsToTheEnd) {
  auto& group = Object().AddComponent<CanvasGroup>();
  group.SetAlpha(0);
  int completions = 0;
  Tween fade =
      tweens.Fade(group, 1, 1.0f).SetEase(EEase::LINEAR).OnComplete([&] { ++completions; });
  RunSeconds(0.5f);
  fade.Kill();
  RunSeconds(1.0f);
  EXPECT_NEAR(group.Alpha(), 0.5f, 1e-3);
  EXPECT_EQ(completions, 0);

  Tween again = tweens.Fade(group, 0, 1.0f).OnComplete([&] { ++completions; });
  // Passing true applies the end value and runs the completion callback within the call, with no
  // frame stepped.
  again.Kill(true);
  EXPECT_FLOAT_EQ(group.Alpha(), 0);
  EXPECT_EQ(completions, 1);

  // By target: every tween on the object or its components.
  GameObject& panel = Object("Panel");
  auto& panelGroup = panel.AddComponent<CanvasGroup>();
  Tween a = tweens.Fade(panelGroup, 0, 1.0f);
  Tween b = tweens.Scale(panel.transform(), 2, 1.0f);
  Sequence s = tweens.CreateSequence();
  s.Append(tweens.LocalMoveX(panel.transform(), 5, 1.0f));
  // Counts the fade on a component, the scale on the transform and the move held by the sequence,
  // so tweens inside sequences are found too.
  EXPECT_EQ(tweens.Kill(panel), 3);
  EXPECT_FALSE(a.IsActive());
  EXPECT_FALSE(b.IsActive());
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweenSilently) {
  GameObject& coin = Object("Coin");
  auto& group = coin.AddComponent<CanvasGroup>();
  bool completed = false;
  Tween fade = tweens.Fade(group, 0, 1.0f).OnComplete([&] { completed = true; });
  GameObject& other = Object("Other");
  Sequence s = tweens.CreateSequence();
  s.Append(tweens.Scale(coin.transform(), 3, 0.5f))
      .Append(tweens.LocalMoveX(other.transform(), 4, 0.5f));
  RunSeconds(0.2f);
  scene.Destroy(coin);
  // Brings the total to 1.4 s, past the one second that both parts of the sequence take together.
  RunSeconds(1.2f);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(fade.IsActive());
  // Inactive but not complete is how a handle shows that its tween ended early.
  EXPECT_FALSE(fade.IsComplete());
  EXPECT_NEAR(other.transform().LocalPosition().x, 4, 1e-4)
      << "the sequence plays on without the lost part";
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, TweensMadeByACallbackStartInTheNextFrame) {
  GameObject& box = Object("Box");
  tweens.LocalMoveX(box.transform(), 1, 0.1f).OnComplete([&] {
    tweens.LocalMoveY(box.transform(), 1, 1.0f).SetEase(EEase::LINEAR);
  });
  RunSeconds(0.1f);
  EXPECT_FLOAT_EQ(box.transform().LocalPosition().y, 0);
  RunSeconds(0.5f);
  // Thirty frames after the callback, y is 0.5. The tolerance is well under one frame's step of
  // 1/60, so a start one frame early or late would fail.
  EXPECT_NEAR(box.transform().LocalPosition().y, 0.5f, 1e-3);
  EXPECT_EQ(&scene.RequireService<Tweens>(), &tweens);
}

TEST(TweenServiceTest, TheEngineIsTheScenesServiceWhileItLives) {
  Scene scene;
  EXPECT_EQ(scene.TryService<Tweens>(), nullptr);
  {
    // No stage is added here: constructing the engine is enough to make it the scene's service,
    // and leaving the inner block withdraws it while the scene lives on.
    Tweens tweens(scene);
    EXPECT_EQ(scene.TryService<Tweens>(), &tweens);
  }
  EXPECT_EQ(scene.TryService<Tweens>(), nullptr);
}

}  // namespace
