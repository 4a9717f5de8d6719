// Helpers for the tests that look at real frames on a virtual display: the switch that runs them
// (LONGSHOT_DISPLAY_TESTS=1, under xvfb-run -a -s "-screen 0 1080x1920x24"), the real game run in a
// window with its last frame read back, a crisp GLES window of a given size, and the mean colour of
// a region of a picture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "tests/test_support.h"

class Button;
namespace Code::Game {
class GameController;
}
class GlfwWindow;
class GlRenderer;

/// A test that runs only on a display: under CI, or with LONGSHOT_DISPLAY_TESTS=1 (else skipped);
/// without a display it fails under CI (tests/support/needs.h). A fixture that adds its own SetUp
/// calls this one first and returns when IsSkipped() || HasFatalFailure().
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

/// One run of the real game in a 540 x 960 window.
struct WindowRun {
  /// The --script file's text; none: the game runs without a script.
  std::optional<std::string> Script;
  double Seconds = 2;
  std::string FrameTime = "0.0166667";  // --fixed-dt, seconds
  /// Runs with an empty PATH, so a share finds no program and only logs where the picture is.
  bool EmptyPath = false;
};

/// Plays `run` on the data folder `data` (the script and the screenshot are kept there) and reads
/// the last frame; a failed run or a picture of another size is a test failure (the picture is
/// then empty or as read).
Picture ShootWindow(const std::filesystem::path& data, const WindowRun& run);

/// Opens `window` at `width` x `height` pixels, not resizable and without multisampling (a sharp
/// edge is exactly one pixel), with `renderer` made on it and attached, and the frames unpaced.
::testing::AssertionResult OpenCrispWindow(GlfwWindow& window, GlRenderer& renderer, int width,
                                           int height);

/// A colour of 8-bit channels.
struct Rgb {
  int r = 0, g = 0, b = 0;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);

/// The mean colour of a box in fractions of the picture (y from the top).
Rgb Mean(const Picture& p, float x0, float y0, float x1, float y1);
/// How many pixels of that box `match`.
int CountPixels(const Picture& p, float x0, float y0, float x1, float y1,
                const std::function<bool(const Rgb&)>& match);

/// Where a finger taps the middle of each of the buttons `pick` chooses, in a portrait 9:16 window,
/// as a script's "x y" (fractions from the top left): read from the game laid out headless at that
/// shape on a fresh store (the window lays the interface out the same way).
std::vector<std::string> TapPlaces(
    const std::function<std::vector<const Button*>(const Code::Game::GameController&)>& pick);
