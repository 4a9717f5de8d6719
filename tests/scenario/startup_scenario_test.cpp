// The real `longshot` binary, headless: a first run on an empty data folder creates and stores the
// profile and opens the first-coach popup; a second run loads it and does not.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/json.h"
#include "tests/support/game_runs.h"
#include "tests/test_support.h"

namespace {

// Compares whole lines, so looking for "0.75" is not satisfied by "10.75" or by a longer message
// that contains it, as a substring search would be.
bool HasLine(const std::string& output, const std::string& line) {
  std::istringstream lines(output);
  for (std::string l; std::getline(lines, l);)
    if (l == line) return true;
  return false;
}

TEST(StartupScenarioTest, FirstRunCreatesTheProfileAndASecondRunLoadsIt) {
  TempDir dir;
  const std::string data = "--headless --data-dir '" + dir.Path().string() + "'";
  const std::filesystem::path dump = dir.Path() / "state.json";

  // Both runs share one data folder, so this run must finish and leave its profile before the
  // second starts.
  const GameOutput first = RunGame(data + " --seconds 5.5 --dump-state '" + dump.string() + "'");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_TRUE(HasLine(first.output, "NewlyCreatedPlayer")) << first.output;
  // With no --screen given, the default shape is reported as a ratio and as its quotient: 9 / 16 =
  // 0.5625.
  EXPECT_TRUE(HasLine(first.output, "9:16"));
  EXPECT_TRUE(HasLine(first.output, "0.5625"));
  EXPECT_TRUE(HasLine(first.output, "BackendService: user authenticated: False"));
  const Json stored = StoredProfileIn(dir.Path());
  ASSERT_TRUE(stored.is_object());
  // The flag is still true on disk after the first run; the second run, which loads this profile,
  // ends with it false.
  EXPECT_EQ(stored["IsNewlyCreated"], true);
  const Json firstState = ReadJson(dump);
  EXPECT_EQ(firstState["screens"]["PopupUIController"], true);
  EXPECT_EQ(firstState["screens"]["MainMenuUIController"], true);
  EXPECT_EQ(firstState["profile"]["Name"], "Player name");

  const GameOutput second = RunGame(data + " --frames 30 --dump-state '" + dump.string() + "'");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_FALSE(HasLine(second.output, "NewlyCreatedPlayer"));
  // The second run writes to the same dump path. A leftover first dump would fail here, since it
  // holds the popup as open.
  const Json secondState = ReadJson(dump);
  EXPECT_EQ(secondState["screens"]["PopupUIController"], false);
  EXPECT_EQ(secondState["profile"]["IsNewlyCreated"], false);
}

TEST(StartupScenarioTest, TheScreenFlagSetsTheAspectBand) {
  TempDir dir;
  const GameOutput run =
      RunGame("--headless --frames 2 --screen 1080x1440 --data-dir '" + dir.Path().string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // 1080 / 1440 = 0.75, which is 3:4 upright, yet the band is printed as "4:3".
  EXPECT_TRUE(HasLine(run.output, "4:3"));
  EXPECT_TRUE(HasLine(run.output, "0.75"));
}

TEST(StartupScenarioTest, ABadArgumentIsRefusedWithUsage) {
  const GameOutput run = RunGame("--screen wide");
  EXPECT_NE(run.exitCode, 0);
  // Searched as a substring, because the message may stand inside a longer line.
  EXPECT_NE(run.output.find("--screen needs a size like 1080x1920"), std::string::npos)
      << run.output;
}

}  // namespace
