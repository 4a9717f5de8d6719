// The source lists both builds share (cmake/sources.cmake), on a small tree of their own: the
// browser's build gets the engine, the shared and web backends, the game and the web main, but no
// desktop backend; a folder of sources that no list names stops it with the folder's name.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/test_support.h"

namespace {

std::string ListWebSources(const std::filesystem::path& root, int& status) {
  const std::filesystem::path out = root / "sources.txt";
  std::filesystem::remove(out);
  const std::string command = "cmake -DOUT='" + out.string() + "' -DROOT='" + root.string() +
                              "' -P '" + LONGSHOT_TEST_FIXTURES +
                              "/../../cmake/web_sources.cmake' 2>&1";
  const CommandRun run = RunAndCapture(command);
  status = run.Status;
  if (status != 0) return run.Output;
  std::stringstream listed;
  listed << std::ifstream(out).rdbuf();
  return listed.str();
}

void Touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "// a source\n";
}

TEST(SourceListsTest, TheWebBuildTakesTheNativeListsWithTheBrowsersBackends) {
  TempDir tree;
  for (const char* file : {"platform/scene.cpp",
                           "platform/ui/text.cpp",
                           "platform/gl/gl_renderer.cpp",
                           "platform/web/web_canvas.cpp",
                           "platform/glfw/glfw_window.cpp",
                           "core/model.cpp",
                           "game/game_controller.cpp",
                           "content/game_scene.cpp",
                           "app/main.cpp",
                           "app/game_world.cpp",
                           "app/ad_settings.cpp",
                           "app/application.cpp",
                           "app/layout_report.cpp",
                           "app/state_dump.cpp",
                           "app/web_main.cpp",
                           "server/main.cpp",
                           "tests/deep/folder/a_test.cpp",
                           "bench/a_bench.cpp",
                           "build-web/obj/generated.cpp",
                           "platform/notes.txt"})
    Touch(tree.Path() / file);
  int status = -1;
  EXPECT_EQ(ListWebSources(tree.Path(), status),
            "content/game_scene.cpp\n"
            "core/model.cpp\n"
            "game/game_controller.cpp\n"
            "platform/gl/gl_renderer.cpp\n"
            "platform/scene.cpp\n"
            "platform/ui/text.cpp\n"
            "platform/web/web_canvas.cpp\n"
            "app/game_world.cpp\n"
            "app/ad_settings.cpp\n"
            "app/layout_report.cpp\n"
            "app/state_dump.cpp\n"
            "app/web_main.cpp\n");
  EXPECT_EQ(status, 0);

  for (const char* unnamed : {"widgets/button.cpp", "platform/vulkan/vk_renderer.cpp"}) {
    Touch(tree.Path() / unnamed);
    // CMake wraps its messages: compare with the line breaks and indents as single spaces.
    const std::string output =
        std::regex_replace(ListWebSources(tree.Path(), status), std::regex("\\s+"), " ");
    EXPECT_NE(status, 0) << unnamed;
    const std::string folder = std::filesystem::path(unnamed).parent_path().string();
    EXPECT_NE(
        output.find(std::string(unnamed) + ": its folder " + folder + "/ is in no source list"),
        std::string::npos)
        << output;
    std::filesystem::remove(tree.Path() / unnamed);
  }
}

}  // namespace
