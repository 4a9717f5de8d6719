// The labels and time limits every test gets from its file and name (cmake/test_labels.cmake): the
// screenshot and window tests are display tests wherever they live, the storage tests' PostgreSQL
// instances are postgres tests, the other folders have their own label, and a test in a folder no
// rule names stops the build with its file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/test_support.h"

namespace {

/// Runs cmake on `body` after including the rules; what it printed, and its status.
std::string RunRules(const std::string& body, int& status) {
  // The directory object lives until the return, after cmake has run, so the script is still there
  // when the command reads it.
  TempDir dir;
  const std::filesystem::path script = dir.Path() / "labels.cmake";
  // The temporary stream closes at the end of this statement, which flushes the script to disk
  // before cmake opens it. The bracket argument makes cmake take the path literally, without
  // expanding variables or escapes in it.
  std::ofstream(script) << "include([==[" << LONGSHOT_TEST_FIXTURES
                        << "/../../cmake/test_labels.cmake]==])\n"
                        << body;
  // cmake's plain message() writes to stderr, so without the redirect the lines the tests search
  // for would not be in the captured output.
  const std::string command = "cmake -P '" + script.string() + "' 2>&1";
  const CommandRun run = RunAndCapture(command);
  status = run.Status;
  return run.Output;
}

TEST(TestLabelsTest, EachTestIsLabelledFromItsFileAndName) {
  struct Case {
    const char* file;
    const char* name;
    const char* label;
  };
  // The two storage_test.cpp rows share a file and differ only in name, so they show that the name
  // also decides the label.
  const Case cases[] = {
      {"tests/platform/scene_test.cpp", "SceneTest.StepsRunInTheDocumentedOrder", "unit"},
      {"tests/game/controller_test.cpp", "ControllerTest.X", "unit"},
      {"tests/tools/layers_check_test.cpp", "LayersCheckTest.X", "unit"},
      {"tests/platform/gl_screenshot_test.cpp", "GlScreenshotTest.FogTurnsFarGround", "display"},
      {"tests/scenario/game_screenshot_test.cpp", "GameScreenshotTest.X", "display"},
      {"tests/scenario/window_input_test.cpp", "WindowInputTest.X", "display"},
      {"tests/scenario/shot_scenario_test.cpp", "ShotScenarioTest.X", "scenario"},
      {"tests/app/command_line_test.cpp", "CommandLineTest.X", "scenario"},
      {"tests/bench/progression_sim_test.cpp", "ProgressionSimTest.X", "scenario"},
      {"tests/server/storage_test.cpp", "Databases/StorageTest.X/sqlite", "server"},
      {"tests/server/storage_test.cpp", "Databases/StorageTest.X/postgresql", "postgres"},
      {"tests/server/security_test.cpp", "ServerSecurityTest.X", "server"},
      {"tests/web/game.test.mjs", "web/game", "web"},
  };
  // One script holds a call and a message for each case, so cmake starts only once. The ${label}
  // and ${timeout} in the text are left for cmake to expand.
  std::string body;
  for (const Case& c : cases)
    body += std::string("longshot_test_label([==[") + c.file + "]==] [==[" + c.name +
            "]==] label timeout)\nmessage(\"" + c.name + " ${label} ${timeout}\")\n";
  int status = -1;
  const std::string output = RunRules(body, status);
  ASSERT_EQ(status, 0) << output;
  // The space after the label forces a whole-word match: "ControllerTest.X unit " needs the
  // timeout's separator right after "unit".
  for (const Case& c : cases)
    EXPECT_NE(output.find(std::string(c.name) + " " + c.label + " "), std::string::npos)
        << c.file << " should be " << c.label << ":\n"
        << output;
}

TEST(TestLabelsTest, EveryLabelHasATimeLimitTheSanitizerBuildStretches) {
  int status = -1;
  // Each label's seconds follow it in the list, so the value sits at the found index plus one. The
  // factor is set between two calls with the same arguments, so only it can explain a different
  // limit.
  const std::string output = RunRules(
      "foreach(label unit scenario display server postgres web)\n"
      "  list(FIND LONGSHOT_TEST_TIMEOUTS ${label} at)\n"
      "  math(EXPR at \"${at} + 1\")\n"
      "  list(GET LONGSHOT_TEST_TIMEOUTS ${at} seconds)\n"
      "  message(\"${label} ${seconds}\")\n"
      "endforeach()\n"
      "longshot_test_label(tests/core/a_test.cpp A.B label plain)\n"
      "set(LONGSHOT_TIMEOUT_FACTOR 4)\n"
      "longshot_test_label(tests/core/a_test.cpp A.B label stretched)\n"
      "message(\"plain ${plain} stretched ${stretched}\")\n",
      status);
  ASSERT_EQ(status, 0) << output;
  for (const char* label : {"unit", "scenario", "display", "server", "postgres", "web"}) {
    const std::size_t at = output.find(std::string(label) + " ");
    ASSERT_NE(at, std::string::npos) << output;
    // For "unit" at offset 0 the number starts at 5, and stoi stops at the line's end. A value
    // that is not a number makes it throw, which also fails the test.
    EXPECT_GT(std::stoi(output.substr(at + std::string(label).size() + 1)), 0) << label;
  }
  // The factor of 4 turns the plain 120 into 480.
  EXPECT_NE(output.find("plain 120 stretched 480"), std::string::npos) << output;
}

TEST(TestLabelsTest, ATestInAFolderNoRuleNamesStopsTheBuild) {
  int status = -1;
  const std::string output = RunRules(
      "longshot_test_label(tests/fresh/new_test.cpp NewTest.X label timeout)\n"
      "message(\"labelled ${label}\")\n",
      status);
  EXPECT_NE(status, 0) << output;
  EXPECT_NE(output.find("tests/fresh/new_test.cpp: the test NewTest.X has no label"),
            std::string::npos)
      << output;
  // The message after the call must not appear, which proves the script stopped at the call
  // itself.
  EXPECT_EQ(output.find("labelled"), std::string::npos) << output;
}

}  // namespace
