// Two full loops of the real `longshot` binary, headless, driven by scripts that click widgets by
// name: a new player picks a coach in the first-coach popup, kicks, collects on the game-over
// screen; the next run kicks again, collects and buys a power level. The profile on disk is
// checked after each collection.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json.h"
#include "platform/settings.h"
#include "tests/test_support.h"

namespace {

struct GameRun {
  int exitCode = -1;
  std::string output;
  Json state;
};

/// Plays `script` headless for `seconds` on the data folder `dir`; the paths come from TempDir,
/// quoted for the shell.
GameRun Play(const TempDir& dir, const std::string& name, const std::string& script,
             double seconds) {
  const std::filesystem::path scriptPath = dir.Path() / (name + ".txt");
  const std::filesystem::path dumpPath = dir.Path() / (name + ".json");
  std::ofstream(scriptPath) << script;
  const std::string command = std::string(LONGSHOT_BINARY) + " --headless --data-dir '" +
                              dir.Path().string() + "' --seconds " + std::to_string(seconds) +
                              " --script '" + scriptPath.string() + "' --dump-state '" +
                              dumpPath.string() + "' 2>&1";
  GameRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
  run.exitCode = pclose(pipe);
  std::ifstream dump(dumpPath);
  std::stringstream text;
  text << dump.rdbuf();
  run.state = Json::parse(text.str(), nullptr, false);
  return run;
}

Json StoredProfile(const TempDir& dir) {
  StoredSettings store(dir.Path());
  return Json::parse(store.GetString("_playerData"), nullptr, false);
}

/// The shot's reward as the game-over markers showed it ("+500" -> 500).
int Reward(const GameRun& run) {
  return std::stoi(run.state["lastShot"]["rewardText"].get<std::string>().substr(1));
}

TEST(LoopScenarioTest, TwoShotsThroughTheScreensArePaidAndSaved) {
  TempDir dir;
  // A new player: the popup asks for a coach; then a PERFECT tap, and the collect.
  const GameRun first = Play(dir, "first",
                             "at 0.5 click Orrin\n"
                             "at 0.7 click acceptButton\n"
                             "at 2.5 click perfectTapBtn\n"
                             "at 24 click retry\n",
                             26);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(first.output.find("click \""), std::string::npos)
      << "every scripted click reached its button\n"
      << first.output;
  ASSERT_TRUE(first.state.is_object());
  EXPECT_EQ(first.state["lastShot"]["timing"], 0) << "PERFECT";
  EXPECT_TRUE(first.state["screens"]["MainMenuUIController"].get<bool>())
      << "back on the main menu";
  EXPECT_FALSE(first.state["screens"]["GameOverUIController"].get<bool>());
  const int firstReward = Reward(first);
  ASSERT_GT(firstReward, 0);
  const Json afterFirst = StoredProfile(dir);
  ASSERT_TRUE(afterFirst.is_object());
  EXPECT_EQ(afterFirst["Coach"]["name"], "Orrin");
  EXPECT_EQ(afterFirst["Inventory"]["SoftCurrency"], firstReward);
  EXPECT_EQ(afterFirst["Settings"]["Shots"], 1);
  EXPECT_EQ(afterFirst["Statistics"]["TopDistance"].get<int>(),
            std::stoi(first.state["lastShot"]["distance"].get<std::string>()));

  // The next run: no popup; kick, collect (the double-score offer comes with this second kick),
  // then buy the next power level when the coins reach its price.
  const GameRun second = Play(dir, "second",
                              "at 2.5 click perfectTapBtn\n"
                              "at 24 click retry\n"
                              "at 25 click buyPower\n",
                              26);
  ASSERT_EQ(second.exitCode, 0) << second.output;
  ASSERT_TRUE(second.state.is_object());
  EXPECT_FALSE(second.state["screens"]["PopupUIController"].get<bool>());
  const int coins = firstReward + Reward(second);
  const Json afterSecond = StoredProfile(dir);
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
