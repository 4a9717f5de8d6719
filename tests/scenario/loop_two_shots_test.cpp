// Two full loops of the real `longshot` binary, headless, driven by scripts that click widgets by
// name: a new player picks a coach in the first-coach popup, kicks, collects on the game-over
// screen; the next run kicks again, collects and buys a power level. The profile on disk is
// checked after each collection.
#include <gtest/gtest.h>

#include <string>

#include "platform/json.h"
#include "tests/support/game_runs.h"
#include "tests/test_support.h"

namespace {

/// A run on the data folder `dir`, its script and dump kept there too.
ScriptedRun Play(const TempDir& dir, const std::string& name, const std::string& script,
                 double seconds) {
  return PlayScript(dir.Path(), dir.Path(), name, script, seconds);
}

/// The shot's reward as the game-over markers showed it ("+500" -> 500).
int Reward(const ScriptedRun& run) {
  return std::stoi(run.state["lastShot"]["rewardText"].get<std::string>().substr(1));
}

TEST(LoopScenarioTest, TwoShotsThroughTheScreensArePaidAndSaved) {
  TempDir dir;
  // A new player: the popup asks for a coach; then a PERFECT tap, and the collect.
  const ScriptedRun first = Play(dir, "first",
                                 "at 0.5 click Orrin\n"
                                 "at 0.7 click acceptButton\n"
                                 "at 2.5 click perfectTapBtn\n"
                                 "at 24 click retry\n",
                                 26);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_TRUE(EveryClickReached(first));
  ASSERT_TRUE(first.state.is_object());
  EXPECT_EQ(first.state["lastShot"]["timing"], 0) << "PERFECT";
  EXPECT_TRUE(first.state["screens"]["MainMenuUIController"].get<bool>())
      << "back on the main menu";
  EXPECT_FALSE(first.state["screens"]["GameOverUIController"].get<bool>());
  const int firstReward = Reward(first);
  ASSERT_GT(firstReward, 0);
  const Json afterFirst = StoredProfileIn(dir.Path());
  ASSERT_TRUE(afterFirst.is_object());
  EXPECT_EQ(afterFirst["Coach"]["name"], "Orrin");
  EXPECT_EQ(afterFirst["Inventory"]["SoftCurrency"], firstReward);
  EXPECT_EQ(afterFirst["Settings"]["Shots"], 1);
  EXPECT_EQ(afterFirst["Statistics"]["TopDistance"].get<int>(),
            std::stoi(first.state["lastShot"]["distance"].get<std::string>()));

  // The next run: no popup; kick, collect (the double-score offer comes with this second kick),
  // then buy the next power level when the coins reach its price.
  const ScriptedRun second = Play(dir, "second",
                                  "at 2.5 click perfectTapBtn\n"
                                  "at 24 click retry\n"
                                  "at 25 click buyPower\n",
                                  26);
  ASSERT_EQ(second.exitCode, 0) << second.output;
  ASSERT_TRUE(second.state.is_object());
  EXPECT_FALSE(second.state["screens"]["PopupUIController"].get<bool>());
  const int coins = firstReward + Reward(second);
  const Json afterSecond = StoredProfileIn(dir.Path());
  const bool bought = coins >= 1000;
  EXPECT_EQ(afterSecond["Inventory"]["SoftCurrency"], bought ? coins - 1000 : coins);
  EXPECT_EQ(afterSecond["Statistics"]["PowerLevel"], bought ? 2 : 1);
  EXPECT_EQ(afterSecond["Settings"]["Shots"], 0)
      << "the offer reset the kick count, saved by the collect";
  EXPECT_GE(afterSecond["Settings"]["ShotsTillNextDoubleScore"].get<int>(), 2);
  EXPECT_LE(afterSecond["Settings"]["ShotsTillNextDoubleScore"].get<int>(), 4);
  EXPECT_EQ(afterSecond["Coach"]["name"], "Orrin");
  EXPECT_EQ(second.state["profile"]["Inventory"]["SoftCurrency"],
            afterSecond["Inventory"]["SoftCurrency"])
      << "what is on disk is what the game holds";
}

}  // namespace
