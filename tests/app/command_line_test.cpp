// The `longshot` command line through the real binary: every bad value is refused with the usage
// text and status 2 before anything runs; a headless run always ends; a run whose progress could
// not be loaded or saved ends with status 3.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/json.h"
#include "platform/settings.h"
#include "tests/test_support.h"

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;
};

RunResult RunGame(const std::string& arguments) {
  // `timeout` turns a run that would never end into a failure instead of a hung test.
  const std::string command =
      "timeout 120 " + std::string(LONGSHOT_BINARY) + " " + arguments + " 2>&1";
  const CommandRun run = RunCommand(command);
  RunResult result;
  result.output = run.Output;
  result.exitCode = run.ExitCode();
  return result;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

TEST(CommandLineTest, BadValuesAreRefusedWithTheUsageText) {
  TempDir dir;
  const std::string data = " --data-dir " + Quoted(dir.Path() / "data");
  std::filesystem::create_directory(dir.Path() / "folder");
  ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
  const std::string cases[] = {
      "--headless --frames 1 --fixed-dt nan",
      "--headless --frames 1 --fixed-dt inf",
      "--headless --frames 1 --fixed-dt 1e-50",  // 0 as a float: time would never pass
      "--headless --frames 1 --fixed-dt 0",
      "--headless --frames 1 --fixed-dt -0.1",
      "--headless --seconds nan",
      "--headless --seconds inf",
      "--headless --seconds -1",
      "--headless --seconds 0",
      "--headless --seconds 1e300",
      "--headless --frames 1.5",
      "--headless --frames 0",
      "--headless --frames -1",
      "--headless --frames 1e300",
      "--headless --frames nan",
      "--headless --frames 1 --seed 1.5",
      "--headless --frames 1 --backend ftp://127.0.0.1:8080",  // only http:// and https://
      "--headless --frames 1 --backend",
      "--headless --frames 1 --seed -1",
      "--headless --frames 1 --seed 1e30",
      "--headless --frames 1 --seed 18446744073709551616",
      "--headless --frames 1 --screen 16384x16384",
      "--headless --frames 1 --screen 0x0",
      "--headless --frames 1 --screen 100x-50",
      "--headless --frames 1 --window 5000x100",
      "--headless --frames 1 --screen 3841x1920",
      "--headless --frames 1 --screen x1920",
      "--headless",  // nothing would ever end the run
      "--headless --frames 1 --screenshot ''",
      "--headless --script " + Quoted(dir.Path()),
      "--headless --script " + Quoted(dir.Path() / "fifo"),
      "--headless --script /dev/null",
      "--headless --script " + Quoted(dir.Path() / "missing.txt"),
  };
  for (const std::string& arguments : cases) {
    const RunResult run = RunGame(arguments + data);
    EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.output;
    EXPECT_NE(run.output.find("usage: longshot"), std::string::npos) << arguments;
  }
  // An empty folder must not fall back to the user's own profile.
  EXPECT_EQ(RunGame("--headless --frames 1 --data-dir ''").exitCode, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "data")) << "nothing ran";
}

TEST(CommandLineTest, WholeNumbersAndLimitsAreAccepted) {
  TempDir dir;
  const RunResult run = RunGame(
      "--headless --frames 2e0 --seed 18446744073709551615 --fixed-dt 1 "
      "--screen 16x3840 --data-dir " +
      Quoted(dir.Path()));
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(CommandLineTest, AHeadlessRunWithOnlyAScriptEndsOnceTheScriptAndItsShotAreOver) {
  TempDir dir;
  const std::filesystem::path script = dir.Path() / "shot.txt";
  std::ofstream(script) << "at 2.5 click perfectTapBtn\n";
  StoredSettings(dir.Path() / "data").SetString("_playerData", "{}");  // no first-coach popup
  const std::filesystem::path dump = dir.Path() / "state.json";
  const RunResult run = RunGame("--headless --script " + Quoted(script) + " --data-dir " +
                                Quoted(dir.Path() / "data") + " --dump-state " + Quoted(dump));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::ifstream in(dump);
  const Json state = Json::parse(in, nullptr, false);
  ASSERT_TRUE(state.is_object());
  EXPECT_GT(state["time"].get<double>(), 3.0) << "ran past the tap into the shot";
  EXPECT_FALSE(state["ball"]["inPlay"].get<bool>()) << "the shot had ended";
}

TEST(CommandLineTest, ARunWhoseProgressIsNotKeptEndsWithStatusThree) {
  TempDir dir;
  std::ofstream(dir.Path() / "a-file") << "not a folder";
  std::filesystem::create_directories(dir.Path() / "unreadable" / "_playerData.value");
  const std::filesystem::path dump = dir.Path() / "state.json";
  struct Case {
    std::filesystem::path data;
    const char* notice;
  };
  for (const Case& c :
       {Case{dir.Path() / "a-file", "Your progress isn't being saved right now"},
        Case{dir.Path() / "unreadable", "Your progress can't be loaded right now"}}) {
    const RunResult run = RunGame("--headless --frames 3 --data-dir " + Quoted(c.data) +
                                  " --dump-state " + Quoted(dump));
    EXPECT_EQ(run.exitCode, 3) << c.data << "\n" << run.output;
    std::ifstream in(dump);
    const Json state = Json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["progress"]["notices"], Json::array({c.notice})) << c.data;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "unreadable" / "_playerData.value"));
}

}  // namespace
