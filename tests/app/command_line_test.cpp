// The `longshot` command line through the real binary: every bad value is refused with the usage
// text and status 2 before anything runs; each accepted option shows its effect in the state dump
// or the output; a headless run always ends; a run whose progress could not be loaded or saved
// ends with status 3.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/json.h"
#include "platform/settings.h"
#include "tests/support/game_runs.h"
#include "tests/test_support.h"

namespace {

// Starts the built binary through a shell and judges it from outside, by its exit status, its
// merged output and the files it leaves behind. RunGame turns an argument string into a RunResult,
// and each test keeps its files in a TempDir of its own, so no test sees what another stored.
// Tests that must know how the game stood at the end add --dump-state and parse the JSON written
// there.
struct RunResult {
  // Stays -1 when the pipe cannot be opened, which matches none of the statuses the tests expect.
  int exitCode = -1;
  std::string output;
};

/// Runs a shell command and collects its output (stdout and stderr together) and exit code.
RunResult RunShell(const std::string& command) {
  const CommandRun run = RunAndCapture(command);
  RunResult result;
  result.output = run.Output;
  result.exitCode = run.ExitCode();
  return result;
}

/// Runs the game with `arguments`; `prefix` goes before the command (variables). `timeout` turns a
/// run that would never end into a failure instead of a hung test.
RunResult RunGame(const std::string& arguments, const std::string& prefix = "",
                  const std::string& timeout = "timeout 120") {
  return RunShell(prefix + " " + timeout + " " + std::string(LONGSHOT_BINARY) + " " + arguments +
                  " 2>&1");
}

// The quotes keep the shell from splitting a path at spaces, so the path itself must hold no
// single quote.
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
      "--headless --frames 1 --fixed-dt 0.2",  // longer than the scene's longest step (0.1 s)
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

TEST(CommandLineTest, EachAcceptedOptionDoesWhatItSays) {
  TempDir dir;
  const std::filesystem::path data = dir.Path() / "data", dump = dir.Path() / "state.json";
  const std::string run = " --data-dir " + Quoted(data) + " --dump-state " + Quoted(dump);
  struct Case {
    std::string arguments;
    std::string prefix;  // before the command: variables
    std::function<void(const Json& state, const std::string& output)> check;
  };
  const Case cases[] = {
      {"--headless --frames 2e0 --fixed-dt 0.1", "",
       [](const Json& state, const std::string&) {
         EXPECT_EQ(state["frames"], 2) << "2e0 is a whole number of frames";
         EXPECT_NEAR(state["time"].get<double>(), 0.2, 1e-6) << "of 0.1 s each, the longest";
       }},
      {"--headless --seconds 0.5 --fixed-dt 0.1", "",
       [](const Json& state, const std::string&) {
         EXPECT_EQ(state["frames"], 5);
         EXPECT_NEAR(state["time"].get<double>(), 0.5, 1e-6);
       }},
      {"--headless --frames 1 --screen 16x3840 --seed 18446744073709551615", "",
       [](const Json& state, const std::string&) {
         EXPECT_EQ(state["pointer"]["screen"], Json::array({16, 3840}))
             << "the smallest and largest sides";
       }},
      {"--headless --frames 2 --backend http://127.0.0.1:9", "LONGSHOT_BACKEND=http://127.0.0.1:7",
       [](const Json&, const std::string& output) {
         EXPECT_NE(output.find("http://127.0.0.1:9"), std::string::npos) << "the option's server";
         EXPECT_EQ(output.find("http://127.0.0.1:7"), std::string::npos) << "over the variable's";
       }},
      {"--headless --frames 2", "LONGSHOT_BACKEND=http://127.0.0.1:7",
       [](const Json&, const std::string& output) {
         EXPECT_NE(output.find("http://127.0.0.1:7"), std::string::npos) << "the variable's server";
       }},
      {"--headless --frames 2", "LONGSHOT_BACKEND=",
       [](const Json&, const std::string& output) {
         EXPECT_NE(output.find("no backend configured"), std::string::npos) << output;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix + " " + c.arguments);
    std::filesystem::remove_all(data);
    std::filesystem::remove(dump);
    const RunResult result = RunGame(c.arguments + run, c.prefix);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(std::filesystem::exists(data / "_playerData.value")) << "the profile is kept there";
    const Json state = ReadJson(dump);
    ASSERT_TRUE(state.is_object()) << "the state is dumped there";
    c.check(state, result.output);
  }

  std::filesystem::remove(dump);
  const RunResult help = RunGame("--help" + run);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.output.rfind("usage: longshot [options]\n", 0), 0u) << help.output;
  for (const char* option : {"--headless", "--dump-every N", "--ads-delay S", "--window WxH"})
    EXPECT_NE(help.output.find(std::string("\n  ") + option + " "), std::string::npos) << option;
  EXPECT_FALSE(std::filesystem::exists(dump)) << "help plays nothing";
}

TEST(CommandLineTest, TheSeedChoosesTheGamesRandomNumbers) {
  // The tap's feedback words are drawn at random: the same seed shows the same ones, and a few
  // seeds show more than one.
  TempDir dir;
  const std::filesystem::path script = dir.Path() / "shot.txt";
  std::ofstream(script) << "at 2.5 click perfectTapBtn\n";
  const auto wordsOf = [&](int seed) {
    const std::filesystem::path data = dir.Path() / ("data" + std::to_string(seed));
    const std::filesystem::path dump = dir.Path() / "state.json";
    StoredSettings(data).SetString("_playerData", "{}");  // no first-coach popup
    const RunResult run =
        RunGame("--headless --seed " + std::to_string(seed) + " --script " + Quoted(script) +
                " --data-dir " + Quoted(data) + " --dump-state " + Quoted(dump));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::filesystem::remove_all(data);
    return ReadJson(dump)["popups"].dump();
  };
  std::set<std::string> shown;
  for (int seed = 1; seed <= 4; ++seed) shown.insert(wordsOf(seed));
  EXPECT_GT(shown.size(), 1u) << "four seeds, one set of words: " << *shown.begin();
  EXPECT_EQ(wordsOf(3), wordsOf(3));
}

TEST(CommandLineTest, DumpEveryWritesTheStateWhileTheGameRuns) {
  TempDir dir;
  const std::filesystem::path dump = dir.Path() / "state.json";
  // A run that would go on for days, killed once its first dump is there (waited for up to a
  // minute, however slow the build): only dumps written while it ran can be there, not one at exit.
  const std::string game = std::string(LONGSHOT_BINARY) +
                           " --headless --seconds 1000000 --dump-every 10 --data-dir " +
                           Quoted(dir.Path() / "data") + " --dump-state " + Quoted(dump);
  const RunResult run =
      RunShell(game + " >/dev/null 2>&1 & game=$!; for i in $(seq 600); do [ -e " + Quoted(dump) +
               " ] && break; sleep 0.1; done; kill -KILL $game; wait $game");
  EXPECT_NE(run.exitCode, 0) << "killed";
  const Json state = ReadJson(dump);
  ASSERT_TRUE(state.is_object()) << run.output;
  EXPECT_GT(state["frames"].get<long long>(), 0);
  EXPECT_EQ(state["frames"].get<long long>() % 10, 0) << "every 10 frames";
  EXPECT_EQ(RunGame("--headless --frames 1 --dump-every 1").exitCode, 2) << "needs --dump-state";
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
  // Stored by the writer's thread at the shot's end, a few frames before the run ended.
  EXPECT_TRUE(StoredSettings(dir.Path() / "data").HasKey("_leaderboard.distance"))
      << "the exit finished the writes still queued";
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

  // A save that fails on the writer's thread, after its frame: the new profile's first save.
  std::filesystem::create_directories(dir.Path() / "blocked" / "_playerData.tmp");
  const RunResult blocked =
      RunGame("--headless --frames 1 --data-dir " + Quoted(dir.Path() / "blocked"));
  EXPECT_EQ(blocked.exitCode, 3) << blocked.output;
  EXPECT_NE(blocked.output.find("Progress could not be saved ("), std::string::npos)
      << blocked.output;
}

}  // namespace
