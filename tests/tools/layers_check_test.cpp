// The layering check (tools/layers_check.sh) on a small tree of its own: each include the table
// forbids is reported with its file, line and rule; the includes it allows are not.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/test_support.h"

namespace {

// One case of the table. `includes` keeps its quotes or brackets because it is pasted as it stands
// after #include, and `rule` also selects which expectations the test applies.
struct Include {
  const char* file;
  const char* includes;  // as written between the #include's quotes or brackets
  const char* rule;      // a fragment of the rule it breaks; nullptr: allowed
};

// A case's index names its folder, so the same file may appear in several rows. Each `rule` is
// matched as plain text against the script's output, so rewording a message there means changing
// the fragment here.
constexpr std::array kCases{
    Include{"platform/scene.cpp", "\"core/player_data.h\"", "the engine (platform/, platform/ui/)"},
    Include{"platform/ui/text.cpp", "\"platform/gl/gl_renderer.h\"", "no backend"},
    Include{"platform/gl/gl_renderer.cpp", "\"screens/x.h\"", "a backend (platform/<backend>/)"},
    Include{"core/model.cpp", "\"kick/ball.h\"", "core/ (the model) includes only core/"},
    Include{"kick/ball.cpp", "\"screens/view.h\"", "kick/ includes only kick/"},
    Include{"kick/ball.cpp", "\"game/game_controller.h\"", "raises events"},
    Include{"screens/a.cpp", "\"customisation/b.h\"", "screens/ includes only screens/"},
    Include{"customisation/menu.h", "\"screens/base_ui_controller.h\"", "customisation/ includes"},
    Include{"screens/main_menu_ui_controller.cpp", "\"screens/settings_menu_ui_controller.h\"",
            "know the concrete screens"},
    Include{"game/game_controller.cpp", "\"content/game_scene.h\"", "never includes it"},
    Include{"content/game_world.h", "\"platform/local/local_ad_network.h\"", "chooses no backend"},
    Include{"content/screen_builder.cpp", "\"app/application.h\"", "content/ includes the game"},
    Include{"server/main.cpp", "\"platform/log.h\"", "shares only platform/backend_wire.h"},
    Include{"core/model.cpp", "<GLFW/glfw3.h>", "library headers"},
    Include{"platform/log.cpp", "<AL/al.h>", "library headers"},
    // Allowed.
    Include{"core/model.cpp", "<vector>", nullptr},
    Include{"kick/ball.cpp", "\"core/game_model.h\"", nullptr},
    Include{"kick/ball.cpp", "\"platform/ui/text.h\"", nullptr},
    Include{"customisation/menu.cpp", "\"core/base_ui_controller.h\"", nullptr},
    Include{"screens/settings_menu_ui_controller.cpp", "\"screens/settings_menu_ui_controller.h\"",
            nullptr},
    Include{"game/game_controller.cpp", "\"customisation/character_menu_ui_controller.h\"",
            nullptr},
    Include{"content/game_scene.cpp", "\"game/game_controller.h\"", nullptr},
    Include{"app/main.cpp", "\"platform/glfw/glfw_window.h\"", nullptr},
    Include{"server/storage.cpp", "\"platform/backend_wire.h\"", nullptr},
    Include{"server/options.cpp", "\"platform/option_parser.h\"", nullptr},
    Include{"platform/gl/gl_renderer.cpp", "\"platform/stb/png.h\"", nullptr},
    Include{"platform/settings.cpp", "<unistd.h>", nullptr},
};

// The script is reached by going two folders up from the fixtures. `root` stands in single quotes
// for the shell, so it may hold spaces but no single quote.
CommandRun RunCheck(const std::filesystem::path& root) {
  return RunAndCapture(std::string(LONGSHOT_TEST_FIXTURES) + "/../../tools/layers_check.sh '" +
                       root.string() + "' 2>&1");
}

}  // namespace

// Writes a tree for each case first, then runs the script once per case with that case's folder as
// the root. No run therefore sees another case's file.
TEST(LayersCheckTest, ReportsEachForbiddenIncludeWithItsFileLineAndRule) {
  TempDir tree;
  // Each case is the third line of a file of its own (numbered so that files can repeat).
  for (std::size_t i = 0; i < kCases.size(); ++i) {
    // Case 3 becomes 3/core/model.cpp in the temporary folder; with 3 as the root, the script can
    // name the file just as the table does.
    std::filesystem::path file = tree.Path() / std::to_string(i) / kCases[i].file;
    std::filesystem::create_directories(file.parent_path());
    // The line breaks in this text matter: the report looked for below has the line number 3
    // written into it.
    std::ofstream(file) << "// case " << i << "\n\n#include " << kCases[i].includes << "\n";
  }
  for (std::size_t i = 0; i < kCases.size(); ++i) {
    SCOPED_TRACE(std::string(kCases[i].file) + " includes " + kCases[i].includes);
    const CommandRun run = RunCheck(tree.Path() / std::to_string(i));
    const std::string& output = run.Output;
    std::string target = kCases[i].includes;
    // Quotes are stripped but angle brackets stay, as in the script's reports:
    // "core/player_data.h" loses its quotes, while <GLFW/glfw3.h> is looked for unchanged.
    target = target.front() == '"' ? target.substr(1, target.size() - 2) : target;
    const std::string report = std::string(kCases[i].file) + ":3: includes " + target + ": ";
    const std::size_t at = output.find(report);
    if (kCases[i].rule) {
      // This has to be an ASSERT: with `at` at npos, the substr below would throw.
      ASSERT_NE(at, std::string::npos) << output;
      // Cuts out the one reported line, so that the rule must stand in this report and not
      // elsewhere in the output. If no newline follows, the count is huge and substr stops at the
      // end.
      const std::string line = output.substr(at, output.find('\n', at) - at);
      EXPECT_NE(line.find(kCases[i].rule), std::string::npos) << line;
      EXPECT_NE(run.Status, 0);
    } else {
      EXPECT_EQ(at, std::string::npos) << output;
      // Wider than the check before it: the file may not be reported at all, whatever the line or
      // wording.
      EXPECT_EQ(output.find(std::string(kCases[i].file) + ":"), std::string::npos) << output;
    }
  }
}
