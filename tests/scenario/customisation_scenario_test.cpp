// The customisation loop through the real `longshot` binary, headless, driven by a script of taps
// and clicks that a finger could make: from the main menu into the character menu, the face tab,
// a locked face bought in the popup, the back-number tab, a name typed into its field, back to
// the main menu; then a restart, after which the bought face and the typed name are still there.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/player_data.h"
#include "platform/json.h"
#include "platform/settings.h"
#include "tests/test_support.h"

namespace {

struct GameRun {
  int exitCode = -1;
  std::string output;
  Json state;
};

GameRun Play(const TempDir& dir, const std::string& name, const std::string& script,
             double seconds) {
  const std::filesystem::path scriptPath = dir.Path() / (name + ".txt");
  const std::filesystem::path dumpPath = dir.Path() / (name + ".json");
  std::ofstream(scriptPath) << script;
  const std::string command = std::string(LONGSHOT_BINARY) + " --headless --data-dir '" +
                              (dir.Path() / "data").string() + "' --seconds " +
                              std::to_string(seconds) + " --script '" + scriptPath.string() +
                              "' --dump-state '" + dumpPath.string() + "' 2>&1";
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

TEST(CustomisationScenarioTest, ABoughtFaceAndATypedNameSurviveARestart) {
  TempDir dir;
  {
    Code::Game::PlayerData start;  // a returning player with a coach and coins to spend
    start.Inventory.SoftCurrency = 10000;
    StoredSettings store(dir.Path() / "data");
    store.SetString(Code::Game::PlayerData::StoreKey, start.ToJson());
  }
  // The second face of the carousel (Rafa, 6000 coins) is at (0.449, 0.66) of a 9:16 screen; the
  // name field of the back-number tab at (0.5, 0.714).
  const GameRun first = Play(dir, "customise",
                             "at 0.5 click clothing\n"
                             "at 4 click faceMenu\n"
                             "at 7 tap 0.449 0.66\n"
                             "at 9 click buyButton\n"
                             "at 11 click backNumberMenu\n"
                             "at 14 tap 0.5 0.714\n"
                             "at 14.5 backspace 11\n"
                             "at 15 type Zidane\n"
                             "at 16 click mainMenu\n",
                             19);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(first.output.find("[warning]"), std::string::npos) << first.output;
  const Json& profile = first.state["profile"];
  EXPECT_EQ(profile["SelectedBodyID"], "body-2-Brazil");
  EXPECT_EQ(profile["Inventory"]["FaceUnlockedData"].get<std::string>().substr(0, 2), "11");
  EXPECT_EQ(profile["Inventory"]["SoftCurrency"], 4000);
  EXPECT_EQ(profile["Name"], "Zidane");

  const GameRun second = Play(dir, "restart", "", 2);
  ASSERT_EQ(second.exitCode, 0) << second.output;
  const Json& again = second.state["profile"];
  EXPECT_EQ(again["SelectedBodyID"], "body-2-Brazil");
  EXPECT_EQ(again["Name"], "Zidane");
  EXPECT_EQ(again["Inventory"]["SoftCurrency"], 4000) << "paid once";
}

}  // namespace
