// The double-score offer through the real `longshot` binary, headless, with the local test ad
// network: a new player's first kick is collected; the next run kicks again, the offer appears, is
// pressed, the test advert counts down and is closed, and COLLECT pays the doubled reward, which
// the profile on disk shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/json.h"
#include "tests/support/game_runs.h"
#include "tests/test_support.h"

namespace {

/// A run with the test ad network in its normal mode, on the data folder `data` of `dir`.
ScriptedRun Play(const TempDir& dir, const std::string& name, const std::string& script,
                 double seconds) {
  return PlayScript(dir.Path(), dir.Path() / "data", name, script, seconds, "--ads normal");
}

int SoftOnDisk(const TempDir& dir) {
  const Json profile = StoredProfileIn(dir.Path() / "data");
  return profile.is_object() ? profile["Inventory"]["SoftCurrency"].get<int>() : -1;
}

/// The reward a shot of the dumped raw distance earns before any doubling: 500 per 100 m, to the
/// nearest hundred, halves to the even one (in the default rounding mode).
int BaseReward(const ScriptedRun& run) {
  return 500 *
         static_cast<int>(std::nearbyint(run.state["lastShot"]["rawDistance"].get<double>() / 100));
}

TEST(DoubleScoreScenarioTest, TheSecondKicksOfferWatchedToTheEndPaysDoubleAndIsSaved) {
  TempDir dir;
  const ScriptedRun first = Play(dir, "first",
                                 "at 1.0 click Orrin\n"
                                 "at 1.3 click acceptButton\n"
                                 "at 3.0 click perfectTapBtn\n"
                                 "at 24 click retry\n",
                                 26);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  ASSERT_TRUE(first.state.is_object());
  const int afterFirst = SoftOnDisk(dir);
  ASSERT_EQ(afterFirst, BaseReward(first)) << "no offer after the first kick: paid once";

  // The advert loads long before the shot ends; its countdown is 5 s, then CLOSE earns the reward.
  const ScriptedRun second = Play(dir, "second",
                                  "at 2.5 click perfectTapBtn\n"
                                  "at 22 click Scorex2\n"
                                  "at 28 click AdClose\n"
                                  "at 29 click retry\n",
                                  31);
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_TRUE(EveryClickReached(second));
  EXPECT_NE(second.output.find("Ads: test advert rewardedVideo completed"), std::string::npos);
  const int base = BaseReward(second);
  ASSERT_GT(base, 0);
  EXPECT_EQ(second.state["lastShot"]["rewardText"], "+" + std::to_string(2 * base));
  EXPECT_EQ(SoftOnDisk(dir), afterFirst + 2 * base) << "COLLECT paid double, once";
  EXPECT_EQ(second.state["profile"]["Inventory"]["SoftCurrency"], SoftOnDisk(dir));
  EXPECT_TRUE(second.state["screens"]["MainMenuUIController"].get<bool>());
}

}  // namespace
