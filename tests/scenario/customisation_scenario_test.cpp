// The customisation loop through the real `longshot` binary, headless, driven by a script of taps
// and clicks that a finger could make: from the main menu into the character menu, the face tab,
// a locked face bought in the popup, the back-number tab, a name typed into its field, back to
// the main menu; then a restart, after which the bought face and the typed name are still there.
#include <gtest/gtest.h>

#include <string>

#include "core/player_data.h"
#include "platform/json.h"
#include "tests/support/game_runs.h"
#include "tests/test_support.h"

namespace {

/// A run on the data folder `data` of `dir`, its script and dump beside it.
ScriptedRun Play(const TempDir& dir, const std::string& name, const std::string& script,
                 double seconds) {
  return PlayScript(dir.Path(), dir.Path() / "data", name, script, seconds);
}

TEST(CustomisationScenarioTest, ABoughtFaceAndATypedNameSurviveARestart) {
  TempDir dir;
  // A returning player with a coach and coins to spend.
  StoreProfile(dir.Path() / "data",
               [](Code::Game::PlayerData& p) { p.Inventory.SoftCurrency = 10000; });
  // The second face of the carousel (Rafa, 6000 coins) is at (0.449, 0.733) of a 9:16 screen; the
  // name field of the back-number tab at (0.5, 0.786).
  const ScriptedRun first = Play(dir, "customise",
                                 "at 0.5 click clothing\n"
                                 "at 4 click faceMenu\n"
                                 "at 7 tap 0.449 0.733\n"
                                 "at 9 click buyButton\n"
                                 "at 11 click backNumberMenu\n"
                                 "at 14 tap 0.5 0.786\n"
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

  const ScriptedRun second = Play(dir, "restart", "", 2);
  ASSERT_EQ(second.exitCode, 0) << second.output;
  const Json& again = second.state["profile"];
  EXPECT_EQ(again["SelectedBodyID"], "body-2-Brazil");
  EXPECT_EQ(again["Name"], "Zidane");
  EXPECT_EQ(again["Inventory"]["SoftCurrency"], 4000) << "paid once";
}

}  // namespace
