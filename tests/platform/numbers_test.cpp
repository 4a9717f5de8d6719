/*
 * Pins down the number helpers by hand-worked values and by properties checked over many steps:
 * interpolation, wrapping, damping and rounding in Mathf, seeded random draws, and grouped
 * whole-number text. The Mathf tests call plain functions, with SmoothDamp as the exception: it
 * takes a velocity by reference that the caller must keep and pass back each step. Random and
 * NumberLocale hold state shared by the whole process, so the tests seed Random before drawing
 * from it, and a fixture puts the default locale back after each formatting test. RandomStream
 * keeps its state in the object.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

// The clamped forms hold the fraction to 0..1, while LerpUnclamped extends the line: 2 + (4 - 2) *
// 1.5 = 5. InverseLerp accepts a falling range, (3.5 - 4) / (2 - 4) = 0.25, and gives 0 for an
// empty one, where the plain formula would be 0 / 0.
TEST(NumbersMathf, InterpolationAndClamping) {
  EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 1.5f), 4.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, -1.0f), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3.5f), 0.75f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(4, 2, 3.5f), 0.25f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 9.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(3, 3, 3.0f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::Clamp(5.5f, 0.0f, 5.0f), 5.0f);
  EXPECT_FLOAT_EQ(Mathf::Clamp(-0.5f, 0.0f, 5.0f), 0.0f);
  EXPECT_EQ(Mathf::Clamp(7, 1, 6), 6);
  EXPECT_EQ(Mathf::Clamp(-7, 1, 6), 1);
  EXPECT_EQ(Mathf::Clamp(3, 1, 6), 3);
  EXPECT_FLOAT_EQ(Mathf::Clamp01(1.2f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::Clamp01(-0.2f), 0.0f);
}

TEST(NumbersMathf, RepeatAndPingPongWrapBothWays) {
  struct Case {
    float t, repeat, pingPong;  // length 2: Repeat period 2, PingPong period 4
  };
  const Case cases[] = {
      {0, 0, 0},          {1, 1, 1},           {2, 0, 2},           {2.5f, 0.5f, 1.5f},  {3, 1, 1},
      {4, 0, 0},          {5, 1, 1},           {-1, 1, 1},          {-2.5f, 1.5f, 1.5f}, {-4, 0, 0},
      {9.5f, 1.5f, 1.5f}, {10.5f, 0.5f, 1.5f}, {11.5f, 1.5f, 0.5f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Mathf::Repeat(c.t, 2), c.repeat, 1e-6f) << "t=" << c.t;
    EXPECT_NEAR(Mathf::PingPong(c.t, 2), c.pingPong, 1e-6f) << "t=" << c.t;
  }
  // A zero length has no period to divide by; the result is defined as 0 rather than NaN.
  EXPECT_EQ(Mathf::Repeat(3, 0), 0.0f);
  EXPECT_EQ(Mathf::PingPong(3, 0), 0.0f);
}

TEST(NumbersMathf, SmoothDampConvergesWithoutOvershoot) {
  constexpr float dt = 0.02f, smoothTime = 0.3f, target = 10.0f;
  float position = 0, velocity = 0;
  float previous = position;
  // 0.9 s is 45 steps of 0.02 s. The small slack keeps the last step from being lost to the
  // rounding that builds up in `time`.
  for (float time = dt; time <= 3 * smoothTime + 1e-4f; time += dt) {
    position = Mathf::SmoothDamp(position, target, velocity, smoothTime, Mathf::Infinity, dt);
    EXPECT_GE(position, previous) << "moved backwards at t=" << time;
    EXPECT_LE(position, target) << "overshot at t=" << time;
    previous = position;
  }
  // A critically damped spring has (1 + 6) e^-6, under 2%, of the distance left after 3 smooth
  // times.
  EXPECT_NEAR(position, target, 0.2f);
  // About 0.17 of the 10 units should remain, which fits the 0.2 tolerance above. Landing on the
  // target at once would fit it too, so this asks for a remainder.
  EXPECT_GT(target - position, 0.0f) << "should approach, not jump";

  // From below as well as above.
  position = 20, velocity = 0;
  // The same 45 steps as above, with the velocity cleared so that nothing carries over from the
  // first approach.
  for (int step = 0; step < 45; ++step)
    position = Mathf::SmoothDamp(position, target, velocity, smoothTime, Mathf::Infinity, dt);
  EXPECT_NEAR(position, target, 0.2f);
  EXPECT_GE(position, target);
}

TEST(NumbersMathf, SmoothDampRespectsMaxSpeedAndSnapsInsteadOfPassing) {
  constexpr float dt = 0.02f, maxSpeed = 5.0f;
  float position = 0, velocity = 0;
  for (int step = 0; step < 100; ++step) {
    const float before = position;
    position = Mathf::SmoothDamp(position, 100.0f, velocity, 0.3f, maxSpeed, dt);
    EXPECT_LE((position - before) / dt, maxSpeed * 1.01f) << "step " << step;
  }
  // 100 steps of 0.02 s at 5 units/s cover at most 10 units, so this asks for 8. The rest allows
  // for the time spent speeding up from rest.
  EXPECT_GT(position, 0.8f * maxSpeed * 100 * dt) << "should get close to the capped speed";

  // Rushing at the target fast enough to pass it this step: land on it and stop.
  velocity = 100;
  // At speed 100 a step of 0.02 s would carry it about 2 units, past a target 1 away. The result
  // must equal the target exactly, and the velocity must be cleared or the next step would leave
  // it again.
  EXPECT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.3f, Mathf::Infinity, dt), 1.0f);
  EXPECT_EQ(velocity, 0.0f);

  // No time, no movement.
  velocity = 3;
  // With a zero step, a velocity worked out as distance over time would be 0 / 0, so the old
  // velocity must come back untouched.
  EXPECT_EQ(Mathf::SmoothDamp(2.0f, 5.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 2.0f);
  EXPECT_EQ(velocity, 3.0f);
}

// The cap applies to the length of the motion. Capping x and z separately would move both by the
// same amount while both are at their limit, bending the path away from the 3:4 direction.
TEST(NumbersMathf, SmoothDampVectorStaysOnTheLineAndCapsSpeedByLength) {
  constexpr float dt = 0.02f, maxSpeed = 4.0f;
  const Vector3 target{3, 0, 4};  // 5 units away, direction (0.6, 0, 0.8)
  Vector3 position, velocity;
  for (int step = 0; step < 200; ++step) {
    const Vector3 before = position;
    position = Mathf::SmoothDamp(position, target, velocity, 0.25f, maxSpeed, dt);
    EXPECT_LE((position - before).Length() / dt, maxSpeed * 1.01f) << "step " << step;
    // On the line x : z is 3 : 4, so x * 0.8 equals z * 0.6; at the target both are 2.4.
    EXPECT_NEAR(position.x * 0.8f, position.z * 0.6f, 1e-4f) << "left the line at step " << step;
    EXPECT_LE(position.Length(), 5.0f + 1e-5f) << "overshot at step " << step;
  }
  EXPECT_NEAR(Vector3::Distance(position, target), 0.0f, 1e-3f);

  // 400 * 0.02 is 8 units in one step towards a target 1 unit away, the vector form of landing and
  // stopping.
  velocity = {0, 0, 400};
  EXPECT_EQ(Mathf::SmoothDamp(Vector3{}, Vector3{0, 0, 1}, velocity, 0.3f, Mathf::Infinity, dt),
            (Vector3{0, 0, 1}));
  EXPECT_EQ(velocity, Vector3::Zero());
}

TEST(NumbersMathf, RoundingTakesHalvesToEven) {
  struct Case {
    double value, expected;
  };
  // 0.49999999999999994 and 4503599627370497 (2^52 + 1) catch rounding done as floor(x + 0.5): the
  // sum itself rounds up in a double, giving 1 and 4503599627370498.
  const Case cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, -0.0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4999999, 2},
      {2.5000001, 3},
      {-2.6, -3},
      {7, 7},
      {0.49999999999999994, 0},
      {4503599627370497.0, 4503599627370497.0},
      {1e300, 1e300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::RoundToEven(c.value), c.expected) << "value=" << c.value;
    // 0.0 and -0.0 compare equal, so the sign is checked separately: -0.5 must round to negative
    // zero.
    EXPECT_EQ(std::signbit(Mathf::RoundToEven(c.value)), std::signbit(c.expected))
        << "value=" << c.value;
  }
  EXPECT_TRUE(std::isnan(Mathf::RoundToEven(std::nan(""))));
  EXPECT_EQ(Mathf::RoundToEven(-INFINITY), -INFINITY);

  struct IntCase {
    float value;
    int expected;
  };
  // Converting an out-of-range float or NaN to int is undefined in C++, so RoundToInt has to
  // settle these itself: the nearest int limit, and 0 for NaN.
  const IntCase intCases[] = {
      {0.5f, 0},
      {1.5f, 2},
      {2.5f, 2},
      {-2.5f, -2},
      {3.7f, 4},
      {-3.7f, -4},
      {1e10f, std::numeric_limits<int>::max()},
      {-1e10f, std::numeric_limits<int>::min()},
      {NAN, 0},
  };
  for (const IntCase& c : intCases)
    EXPECT_EQ(Mathf::RoundToInt(c.value), c.expected) << "value=" << c.value;
}

// The tolerance grows with the operands: a gap of 0.5 is accepted at a million, yet 1e-6 is
// refused next to zero.
TEST(NumbersMathf, ApproximatelyScalesWithMagnitude) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-6f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
}

TEST(NumbersRandom, GeneratorMatchesTheReferenceAlgorithm) {
  // Published xoshiro256** output for the state {1, 2, 3, 4}.
  RandomStream stream = RandomStream::FromState({1, 2, 3, 4});
  // The output comes from the second state word: 2 * 5 = 10, rotated left by 7 is 1280, times 9 is
  // 11520. The step then turns that word into 0, hence the second output.
  EXPECT_EQ(stream.NextU64(), 11520u);
  EXPECT_EQ(stream.NextU64(), 0u);
  EXPECT_EQ(stream.NextU64(), 1509978240u);
  EXPECT_EQ(stream.NextU64(), 1215971899390074240u);

  // Seeding fills the state from splitmix64; its second output for seed 0 is 0x6e789e6aa1b965f4,
  // and the first draw is rotl(state[1] * 5, 7) * 9.
  constexpr std::uint64_t secondWord = 0x6e789e6aa1b965f4ull * 5;
  // The two shifts add up to 64, which makes them a rotation; the products wrap modulo 2^64, as
  // unsigned arithmetic does.
  EXPECT_EQ(RandomStream(0).NextU64(), ((secondWord << 7) | (secondWord >> 57)) * 9);
}

TEST(NumbersRandom, SameSeedSameSequence) {
  // Mixes integer, unit and float draws, so any of them keeping state that Seed does not reset
  // would break the repeat. A double holds each of these values exactly.
  const auto draw = [] {
    std::vector<double> values;
    for (int i = 0; i < 50; ++i) {
      values.push_back(Random::Range(0, 1000));
      values.push_back(Random::Value());
      values.push_back(Random::Range(-3.0f, 3.0f));
    }
    return values;
  };
  Random::Seed(42);
  const std::vector<double> first = draw();
  Random::Seed(42);
  EXPECT_EQ(draw(), first);
  Random::Seed(43);
  EXPECT_NE(draw(), first);
}

TEST(NumbersRandom, RangesStayInBoundsAndCoverSmallRanges) {
  Random::Seed(7);
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) {
    const int value = Random::Range(-2, 4);
    ASSERT_GE(value, -2);
    ASSERT_LT(value, 4);
    seen.insert(value);
    const float f = Random::Range(1.5f, 2.5f);
    ASSERT_GE(f, 1.5f);
    ASSERT_LE(f, 2.5f);
    const float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
  // The integer upper bound is exclusive, so 4 must be absent. With six values and 500 draws,
  // missing one by chance is practically impossible.
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2, 3}));

  // An empty or reversed span returns its first argument.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 3), 5);
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
  // The whole int range is one valid span, not an overflow: draws land on both sides of zero.
  int negatives = 0;
  // The span is 2^32 - 1 wide, more than an int can hold; a width computed in int would overflow.
  for (int i = 0; i < 20; ++i) {
    const int value =
        Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    ASSERT_LT(value, std::numeric_limits<int>::max());
    negatives += value < 0;
  }
  EXPECT_GT(negatives, 0);
  EXPECT_LT(negatives, 20);
}

// A local stream with a fixed seed gives the same counts on each run, so the statistical bound
// cannot fail now and then.
TEST(NumbersRandom, IntegerRangeIsUniform) {
  RandomStream stream(99);
  int counts[3] = {};
  constexpr int draws = 30000;
  for (int i = 0; i < draws; ++i) ++counts[stream.Range(0, 3)];
  // Expected 10000 each; 4 standard deviations (~330) of a fair die.
  for (int count : counts) EXPECT_NEAR(count, draws / 3, 330);
}

// The current locale outlives a test, so it is reset here even when an expectation failed midway;
// otherwise later tests would format with a leftover separator.
class NumbersFormat : public ::testing::Test {
 protected:
  void TearDown() override { NumberLocale::SetCurrent({}); }
};

// Halves go away from zero here, unlike RoundToEven: 1234.5 becomes 1,235, not 1,234. A negative
// that rounds to zero loses its sign, and values beyond 64-bit integers still print all their
// digits.
TEST_F(NumbersFormat, WholeNumbersWithGroupSeparators) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {0, "0"},
      {0.4, "0"},
      {-0.4, "0"},
      {0.5, "1"},
      {-0.5, "-1"},
      {999, "999"},
      {999.5, "1,000"},
      {1000, "1,000"},
      {1234.4, "1,234"},
      {1234.5, "1,235"},
      {1234.6, "1,235"},
      {-1234.5, "-1,235"},
      {1000000, "1,000,000"},
      {-999999.5, "-1,000,000"},
      {123456789, "123,456,789"},
      {9223372036854775808.0, "9,223,372,036,854,775,808"},
      {1e20, "100,000,000,000,000,000,000"},
      {-1e20, "-100,000,000,000,000,000,000"},
      {std::nan(""), "NaN"},
      {INFINITY, "Infinity"},
      {-INFINITY, "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatN0(c.value), c.expected) << "value=" << c.value;
  EXPECT_EQ(FormatN0(1.7976931348623157e308).size(), 309u + 102u);  // 309 digits, 102 separators
}

TEST_F(NumbersFormat, UsesTheCurrentLocaleSeparator) {
  EXPECT_EQ(NumberLocale::Current().groupSeparator, ",");
  NumberLocale::SetCurrent({".", ","});
  EXPECT_EQ(FormatN0(1234.6), "1.235");
  EXPECT_EQ(FormatN0(-1234567), "-1.234.567");
  NumberLocale::SetCurrent({"\xC2\xA0", ","});  // no-break space, as French writes it
  // The literal is split because a hex escape takes in every hex digit after it: \xA0 followed by
  // 234 would be read as one escape.
  EXPECT_EQ(FormatN0(1234567),
            "1\xC2\xA0"
            "234\xC2\xA0"
            "567");
}

}  // namespace
