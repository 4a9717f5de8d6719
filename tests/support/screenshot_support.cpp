/*
 * Makes pictures of the running game and measures them. ShootWindow runs the binary through a
 * shell and reads back the PNG it saved; CountPixels and Mean then sample a box of a picture.
 * TapPlaces lays the game out inside the test process to learn where buttons are, in the fractions
 * a script takes. OpenCrispWindow prepares a window and renderer for tests that draw for
 * themselves.
 */
#include "tests/support/screenshot_support.h"

#include <cstdlib>
#include <fstream>

#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_window.h"
#include "platform/ui/system.h"
#include "tests/support/needs.h"

void DisplayTest::SetUp() {
  if (!DisplayTestsWanted()) GTEST_SKIP() << "set LONGSHOT_DISPLAY_TESTS=1 and run under xvfb-run";
  if (!HasDisplay())
    LONGSHOT_LACKING("a display: run under xvfb-run -a -s \"-screen 0 1080x1920x24\"");
}

Picture ShootWindow(const std::filesystem::path& data, const WindowRun& run) {
  const auto scriptPath = data / "script.txt";
  const auto shot = data / "shot.png";
  std::string script;
  if (run.Script) {
    std::ofstream(scriptPath) << *run.Script;
    script = " --script '" + scriptPath.string() + "'";
  }
  // The PATH assignment holds for this one command and leaves the test's own environment alone.
  const std::string command = std::string(run.EmptyPath ? "PATH= " : "") + LONGSHOT_BINARY +
                              " --data-dir '" + data.string() + "' --window 540x960 --fixed-dt " +
                              run.FrameTime + " --seconds " + std::to_string(run.Seconds) + script +
                              " --screenshot '" + shot.string() + "' >/dev/null 2>&1";
  Picture picture;
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "the game did not run: " << command;
    return picture;
  }
  std::string error;
  // These are EXPECTs because an ASSERT cannot return from a function that gives back a value.
  EXPECT_TRUE(ReadPng(shot, picture, &error)) << error;
  EXPECT_EQ(picture.Width, 540);
  EXPECT_EQ(picture.Height, 960);
  return picture;
}

::testing::AssertionResult OpenCrispWindow(GlfwWindow& window, GlRenderer& renderer, int width,
                                           int height) {
  WindowSettings settings;
  settings.Width = width;
  settings.Height = height;
  settings.Resizable = false;
  settings.Samples = 0;
  if (!window.Create(settings))
    return ::testing::AssertionFailure() << "no display: run under xvfb-run";
  // The window is created first because the renderer is made on it, and the two are joined only
  // once both have succeeded.
  if (!renderer.Create())
    return ::testing::AssertionFailure() << "no GLES 3 renderer on the display";
  window.AttachRenderer(&renderer);
  window.SetFramePacing(0, 1000);
  return ::testing::AssertionSuccess();
}

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Edges are cut to whole pixels and the far one is left out: 0.25 to 0.5 of a 540-pixel width
// covers columns 135 to 269. Boxes side by side thus share no pixel. Nothing clamps the fractions,
// so keep them within 0 to 1.
int CountPixels(const Picture& p, float x0, float y0, float x1, float y1,
                const std::function<bool(const Rgb&)>& match) {
  int count = 0;
  for (int y = static_cast<int>(y0 * p.Height); y < static_cast<int>(y1 * p.Height); ++y)
    for (int x = static_cast<int>(x0 * p.Width); x < static_cast<int>(x1 * p.Width); ++x) {
      const int row = p.Height - 1 - y;  // pictures keep their rows from the bottom up
      const std::uint8_t* px = &p.Rgb[(static_cast<std::size_t>(row) * p.Width + x) * 3];
      if (match({px[0], px[1], px[2]})) ++count;
    }
  return count;
}

std::vector<std::string> TapPlaces(
    const std::function<std::vector<const Button*>(const Code::Game::GameController&)>& pick) {
  TempDir layout;
  GameSceneFixture game(layout.Path());
  game.RunFrames(2);
  const Vector2 screen = game.world->UI().ScreenSize();
  std::vector<std::string> places;
  for (const Button* button : pick(*game.refs.Controller)) {
    Vector2 centre;
    // A button that fails here still adds an entry below, so the places keep the order and number
    // of the picked buttons.
    EXPECT_TRUE(button && game.world->UI().ScreenCentre(*button, centre))
        << "the button is not laid out";
    // Screen y grows upwards but a script's y runs from the top: a centre at 1440 of 1920 becomes
    // 0.25.
    places.push_back(std::to_string(centre.x / screen.x) + " " +
                     std::to_string(1 - centre.y / screen.y));
  }
  return places;
}

Rgb Mean(const Picture& p, float x0, float y0, float x1, float y1) {
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = static_cast<int>(y0 * p.Height); y < static_cast<int>(y1 * p.Height); ++y)
    for (int x = static_cast<int>(x0 * p.Width); x < static_cast<int>(x1 * p.Width); ++x) {
      const int row = p.Height - 1 - y;  // pictures keep their rows from the bottom up
      const std::uint8_t* px = &p.Rgb[(static_cast<std::size_t>(row) * p.Width + x) * 3];
      r += px[0];
      g += px[1];
      b += px[2];
      ++n;
    }
  // The division drops the remainder, and a box without pixels gives black where it would
  // otherwise divide by zero.
  return n ? Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)} : Rgb{};
}
