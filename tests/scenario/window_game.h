// The real `longshot` in a window of its own size on a private virtual display (Xvfb picks a free
// display number), played with the X server's own pointer events (xdotool) and watched through the
// test's own connection to the screen and the state the game dumps every frame. Shared by the
// window tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/player_data.h"
#include "platform/json.h"
#include "tests/scenario/x_screen.h"
#include "tests/test_support.h"

namespace window_test {

using Clock = std::chrono::steady_clock;

void Sleep(double seconds);
/// The moment `seconds` from now.
Clock::time_point In(double seconds);
/// Whether each channel of two 0xRRGGBB colours is within `tolerance`.
bool Near(unsigned long pixel, unsigned long colour, int tolerance);

class WindowGame {
 public:
  /// A display and the game's window of `width` x `height` pixels.
  WindowGame(int width, int height);
  ~WindowGame();
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  bool Ready() const { return screen && screen->Ready(); }
  int Width() const { return width; }
  int Height() const { return height; }

  /// Starts the game on a stored profile (no first-coach popup, changed by `edit`) with
  /// `arguments`; it dumps its state every frame and runs until the test ends it (a minute at
  /// most).
  void Start(const std::string& arguments = "",
             const std::function<void(Code::Game::PlayerData&)>& edit = {});

  /// Runs xdotool on this display; true when it succeeded.
  bool Xdo(const std::string& arguments) const;

  /// Waits (at most `limit` s) until the game's latest state satisfies `done`, and returns it; a
  /// failure naming `what` (and the state when none is returned) otherwise.
  Json WaitFor(const std::function<bool(const Json&)>& done, const std::string& what,
               double limit = 60) const;
  /// Waits until the game has run `frames` frames past `state` (for a check that nothing happened).
  Json WaitFrames(const Json& state, int frames) const;

  std::string Log() const;

  /// One row or column of the screen's pixels as 0xRRGGBB (or `length` of them from x).
  std::vector<unsigned long> Row(int y, int x = 0, int length = -1) const;
  std::vector<unsigned long> Column(int x) const;

 private:
  int width, height;
  TempDir dir;
  std::string name;
  std::unique_ptr<XScreen> screen;
  pid_t xvfb = 0, game = 0;
  std::filesystem::path dump;
};

/// Taps (press and release at once, inside one frame) at window pixel (x, y).
bool Tap(const WindowGame& window, int x, int y);

/// For a fixture's SetUp: opens `window` at `width` x `height`, or ends the test for want of the
/// display tests, xdotool or Xvfb.
void OpenWindowGame(std::unique_ptr<WindowGame>& window, int width, int height);

}  // namespace window_test
