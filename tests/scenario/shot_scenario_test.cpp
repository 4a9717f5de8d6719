// Whole shots played by the real `longshot` binary, headless, through scripts: a PERFECT and a
// BAD kick at power 1, a steered kick, and the same seed and script giving the same shot twice.
// Each run collects the reward, so the stored profile shows the payment.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/json.h"
#include "tests/support/game_runs.h"
#include "tests/test_support.h"

namespace {

struct Shot {
  Json state;   // the state dump after the collection
  Json stored;  // the profile on disk afterwards
  double distance = 0;
  double ballX = 0;
};

/// Plays `script` (a file in tests/scripts) for `seconds` and reads back what it left.
Shot Play(const std::string& script, double seconds, unsigned seed = 1) {
  TempDir dir;
  const std::filesystem::path dump = dir.Path() / "state.json";
  const std::filesystem::path scripts =
      std::filesystem::path(LONGSHOT_TEST_FIXTURES).parent_path() / "scripts";
  const std::string command =
      std::string(LONGSHOT_BINARY) + " --headless --data-dir '" + dir.Path().string() +
      "' --seconds " + std::to_string(seconds) + " --seed " + std::to_string(seed) + " --script '" +
      (scripts / script).string() + "' --dump-state '" + dump.string() + "' >/dev/null 2>&1";
  Shot shot;
  if (std::system(command.c_str()) != 0) return shot;
  shot.state = ReadJson(dump);
  shot.stored = StoredProfileIn(dir.Path());
  if (shot.state.is_object()) shot.distance = shot.state["lastShot"]["rawDistance"].get<double>();
  return shot;
}

/// 500 coins per hundred units of the raw distance, to the nearest hundred, halves to the even one
/// (in the default rounding mode).
int RewardFor(double distance) { return 500 * static_cast<int>(std::nearbyint(distance / 100.0)); }

TEST(ShotScenarioTest, APerfectKickAtPowerOneCarriesAndPays) {
  const Shot shot = Play("perfect_shot.txt", 31);
  ASSERT_TRUE(shot.state.is_object() && shot.stored.is_object());
  EXPECT_EQ(shot.state["lastShot"]["timing"], 0) << "PERFECT";
  EXPECT_GT(shot.distance, 100);
  EXPECT_LT(shot.distance, 250);
  EXPECT_EQ(shot.stored["Inventory"]["SoftCurrency"], RewardFor(shot.distance)) << "paid and saved";
  EXPECT_EQ(shot.stored["Statistics"]["TopDistance"], static_cast<int>(shot.distance));
  EXPECT_EQ(shot.stored["Settings"]["Shots"], 1);
  EXPECT_GE(shot.stored["Statistics"]["TopSpeed"].get<int>(), 18);
  EXPECT_EQ(shot.state["screens"]["MainMenuUIController"], true) << "back to the menu";
  EXPECT_EQ(shot.state["lastShot"]["reward"], 0) << "the reward was paid out";
}

TEST(ShotScenarioTest, ABadKickFallsShort) {
  const Shot perfect = Play("perfect_shot.txt", 31);
  const Shot bad = Play("bad_shot.txt", 31);
  ASSERT_TRUE(bad.state.is_object());
  EXPECT_EQ(bad.state["lastShot"]["timing"], 3) << "BAD";
  EXPECT_LT(bad.distance, perfect.distance);
  EXPECT_EQ(bad.stored["Inventory"]["SoftCurrency"], RewardFor(bad.distance));
}

TEST(ShotScenarioTest, AHeldFingerSteersTheBall) {
  const Shot straight = Play("perfect_shot.txt", 20);
  const Shot steered = Play("steered_shot.txt", 20);
  ASSERT_TRUE(steered.state.is_object() && straight.state.is_object());
  EXPECT_GT(steered.state["ball"]["position"][0].get<double>(), 3.0) << "pulled to the right";
  EXPECT_LT(std::abs(straight.state["ball"]["position"][0].get<double>()), 1.0);
}

TEST(ShotScenarioTest, MirroredFingersGiveMirroredShotsOnEverySeed) {
  // The road is laid out alike on both sides of its centre, so a finger at 62% and one at 38% of
  // the width must end at mirrored x and the same distance, and no steered shot may carry far
  // beyond the straight one.
  for (unsigned seed : {1u, 5u}) {
    const Shot straight = Play("perfect_shot.txt", 26, seed);
    const Shot right = Play("mirrored_right_shot.txt", 26, seed);
    const Shot left = Play("mirrored_left_shot.txt", 26, seed);
    ASSERT_TRUE(right.state.is_object() && left.state.is_object() && straight.state.is_object());
    ASSERT_GT(straight.distance, 0) << "the straight shot ended";
    ASSERT_GT(right.distance, 0) << "the steered shots ended";
    ASSERT_GT(left.distance, 0);
    const double xRight = right.state["ball"]["position"][0].get<double>();
    const double xLeft = left.state["ball"]["position"][0].get<double>();
    EXPECT_GT(xRight, 5.0) << "seed " << seed;
    EXPECT_NEAR(xRight, -xLeft, 0.5) << "seed " << seed;
    EXPECT_NEAR(right.distance, left.distance, 2.0) << "seed " << seed;
    EXPECT_LT(right.distance, straight.distance * 1.15) << "seed " << seed;
    EXPECT_LT(left.distance, straight.distance * 1.15) << "seed " << seed;
  }
}

TEST(ShotScenarioTest, TheSameSeedAndScriptGiveTheSameShot) {
  const Shot first = Play("perfect_shot.txt", 20, 7);
  const Shot second = Play("perfect_shot.txt", 20, 7);
  ASSERT_TRUE(first.state.is_object());
  EXPECT_EQ(first.state["ball"], second.state["ball"]);
  EXPECT_EQ(first.state["lastShot"], second.state["lastShot"]);
}

}  // namespace
