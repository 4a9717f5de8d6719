// The real `longshot` window played with the X server's own pointer events (xdotool's test input),
// each test on a private virtual display: a tap on the tap area while the arrow is over the red
// zone kicks, a press on the gear opens the settings, and a drag across the middle third steers.
// The test watches the screen to find the tap bar and the arrow, and reads the state dumped at the
// end of the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/json.h"
#include "platform/settings.h"
#include "tests/scenario/x_screen.h"
#include "tests/screens/screen_test_support.h"
#include "tests/test_support.h"

namespace {

constexpr int Width = 540, Height = 960;  // the window's default size, and the display's

using Clock = std::chrono::steady_clock;

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

/// The moment `seconds` from now.
Clock::time_point In(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

/// A private X server (Xvfb picks a free display number), the game in a window on it, and the
/// test's own connection for reading pixels.
class WindowGame {
 public:
  WindowGame() {
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb = fork();
    if (xvfb == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    name = ":" + number;
    screen = std::make_unique<XScreen>(name);
  }
  ~WindowGame() {
    if (game > 0) {
      kill(game, SIGTERM);
      waitpid(game, nullptr, 0);
    }
    screen.reset();
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
  }
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  bool Ready() const { return screen && screen->Ready(); }

  /// Starts the game on a stored profile (no first-coach popup, changed by `edit`) with
  /// `arguments`.
  void Start(const std::string& arguments,
             const std::function<void(Code::Game::PlayerData&)>& edit = {}) {
    StoreProfile(dir.Path() / "data", edit);
    dump = dir.Path() / "state.json";
    const std::string command = std::string("exec '") + LONGSHOT_BINARY + "' --data-dir '" +
                                (dir.Path() / "data").string() + "' --dump-state '" +
                                dump.string() + "' " + arguments + " >'" +
                                (dir.Path() / "log.txt").string() + "' 2>&1";
    game = fork();
    if (game == 0) {
      setenv("DISPLAY", name.c_str(), 1);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  /// Runs xdotool on this display; true when it succeeded.
  bool Xdo(const std::string& arguments) const {
    return std::system(("DISPLAY=" + name + " xdotool " + arguments + " >/dev/null").c_str()) == 0;
  }

  /// Waits for the game to end by itself (at most `limit` s) and reads its state dump.
  Json Finish(double limit = 120) {
    const Clock::time_point until = In(limit);
    int status = 0;
    while (waitpid(game, &status, WNOHANG) == 0) {
      if (Clock::now() > until) return Json();
      Sleep(0.05);
    }
    game = 0;
    return ReadJson(dump);
  }

  std::string Log() const {
    std::ifstream in(dir.Path() / "log.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  /// One row or column of the screen's pixels as 0xRRGGBB.
  std::vector<unsigned long> Row(int y) const { return screen->Row(0, y, Width); }
  std::vector<unsigned long> Column(int x) const { return screen->Column(x, 0, Height); }

 private:
  TempDir dir;
  std::string name;
  std::unique_ptr<XScreen> screen;
  pid_t xvfb = 0, game = 0;
  std::filesystem::path dump;
};

bool Near(unsigned long pixel, unsigned long colour, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((colour >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

constexpr unsigned long BadZone = 0xFDE047;  // the yellow ends of the tap bar
constexpr unsigned long ArrowMark = 0x1B2A41;

/// The screen row through the middle of the tap bar, once the main menu shows it.
std::optional<int> FindTapBar(const WindowGame& window, double limit = 60) {
  const Clock::time_point until = In(limit);
  while (Clock::now() < until) {
    const std::vector<unsigned long> column = window.Column(Width / 2 - 180);  // in the left end
    int top = -1, bottom = -1;
    for (int y = static_cast<int>(column.size()) - 1; y >= 0; --y) {
      if (!Near(column[y], BadZone, 24)) continue;
      if (bottom < 0) bottom = y;
      top = y;
    }
    if (bottom - top >= 20) return (top + bottom) / 2;  // the bar is 35 pixels high
    Sleep(0.1);
  }
  return std::nullopt;
}

/// The arrow's centre along the bar's row, or none while it is not seen.
std::optional<double> ArrowX(const WindowGame& window, int barRow) {
  const std::vector<unsigned long> row = window.Row(barRow);
  int first = -1, last = -1;
  for (int x = 0; x < static_cast<int>(row.size()); ++x) {
    if (!Near(row[x], ArrowMark, 40)) continue;
    if (first < 0) first = x;
    last = x;
  }
  if (first < 0) return std::nullopt;
  return (first + last) / 2.0;
}

/// Taps (press and release at once, inside one frame) at window pixel (x, y).
bool Tap(const WindowGame& window, int x, int y) {
  return window.Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) +
                    " mousedown 1 mouseup 1");
}

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("LONGSHOT_DISPLAY_TESTS"))
      GTEST_SKIP() << "needs Xvfb and xdotool: set LONGSHOT_DISPLAY_TESTS=1";
    ASSERT_EQ(std::system("command -v xdotool >/dev/null && command -v Xvfb >/dev/null"), 0)
        << "xdotool and Xvfb come with tools/setup.sh";
    window = std::make_unique<WindowGame>();
    ASSERT_TRUE(window->Ready()) << "no private X display could be started";
  }
  std::unique_ptr<WindowGame> window;
};

TEST_F(WindowInputTest, ATapWhileTheArrowIsOverTheRedZoneKicks) {
  // Game time at half speed (a fixed 8 ms a frame at 60 frames a second), so the arrow stays over
  // the red zone long enough for the screen to be read and the tap to arrive.
  window->Start("--fixed-dt 0.008 --seconds 4.4");
  const std::optional<int> bar = FindTapBar(*window);
  ASSERT_TRUE(bar) << window->Log();
  bool tapped = false;
  const Clock::time_point until = In(60);
  while (!tapped && Clock::now() < until) {
    const std::optional<double> x = ArrowX(*window, *bar);
    if (x && std::abs(*x - Width / 2.0) <= 8) {  // the red zone is 39 pixels wide
      ASSERT_TRUE(Tap(*window, Width / 2, *bar - 120));
      tapped = true;
    }
  }
  ASSERT_TRUE(tapped) << "the arrow was never seen over the red zone";
  const Json state = window->Finish();
  ASSERT_TRUE(state.is_object()) << window->Log();
  EXPECT_TRUE(state["ball"]["inPlay"].get<bool>()) << "the tap kicked the ball";
  EXPECT_EQ(state["lastShot"]["timing"], 0) << "PERFECT, from the red zone";
  EXPECT_FALSE(state["screens"]["MainMenuUIController"].get<bool>());
}

// The tap is judged when the finger comes down: a finger that lands while the arrow is over red
// and stays down while the arrow sweeps on into orange and yellow kicks PERFECT at once; the run
// ends with the finger still down.
TEST_F(WindowInputTest, AFingerLandingOnRedKicksPerfectOnContactThoughItIsHeldOn) {
  window->Start("--fixed-dt 0.008 --seconds 4.4");
  const std::optional<int> bar = FindTapBar(*window);
  ASSERT_TRUE(bar) << window->Log();
  bool pressed = false;
  const Clock::time_point until = In(60);
  while (!pressed && Clock::now() < until) {
    const std::optional<double> x = ArrowX(*window, *bar);
    if (x && std::abs(*x - Width / 2.0) <= 8) {
      ASSERT_TRUE(window->Xdo("mousemove " + std::to_string(Width / 2) + " " +
                              std::to_string(*bar - 120) + " mousedown 1"));
      pressed = true;
    }
  }
  ASSERT_TRUE(pressed) << "the arrow was never seen over the red zone";
  const Json state = window->Finish();
  ASSERT_TRUE(state.is_object()) << window->Log();
  EXPECT_TRUE(state["pointer"]["held"].get<bool>()) << "the finger never lifted";
  EXPECT_TRUE(state["tapBar"]["kicked"].get<bool>()) << "the contact kicked";
  EXPECT_EQ(state["lastShot"]["timing"], 0) << "PERFECT, from the red zone it landed on";
  EXPECT_FALSE(state["tapBar"]["arrowMoving"].get<bool>()) << "the arrow stopped at the contact";
}

// SKIP never pays, pressed with the X server's pointer: once a second into the test advert, and
// once just before its countdown ends, held past the end, followed by a tap where CLOSE appears
// (where a player taps next to leave). The profile is due the double-score offer after this kick.
TEST_F(WindowInputTest, SkipNeverPaysTheDoubleEvenPressedAsTheCountdownEnds) {
  window->Start("--ads normal --ads-delay 0 --seconds 34", [](Code::Game::PlayerData& p) {
    p.Settings.Shots = 2;
    p.Settings.TapHintDone = p.Settings.SteerHintDone = true;
  });
  const std::optional<int> bar = FindTapBar(*window);
  ASSERT_TRUE(bar) << window->Log();
  ASSERT_TRUE(Tap(*window, Width / 2, *bar - 120));
  // Canvas units are half a pixel in this 540 x 960 window; buttons are placed from the bottom
  // (x2 at 570, CLOSE at 250, the advert's progress track at 440) and SKIP from the top right.
  const int offerY = Height - 285, closeY = Height - 125, trackY = Height - 220;
  const auto offerShown = [&] {
    const unsigned long c = window->Row(offerY)[Width / 2 + 135];
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return b > g + 80 && b > r + 60;  // the purple x2 button, not greyed out
  };
  const auto advertShown = [&] { return Near(window->Row(Height / 2)[20], 0x221F55, 40); };
  // The share of the progress track that is filled (green), 0 to 1.
  const auto progress = [&] {
    const std::vector<unsigned long> row = window->Row(trackY);
    int filled = 0;
    for (int x = 70; x < 470; ++x) {
      const int r = (row[x] >> 16) & 0xFF, g = (row[x] >> 8) & 0xFF, b = row[x] & 0xFF;
      filled += g > r + 60 && g > b + 30;
    }
    return filled / 400.0;
  };
  const auto waitFor = [](const std::function<bool()>& done, double limit) {
    const Clock::time_point until = In(limit);
    while (Clock::now() < until)
      if (done()) return true;
    return done();
  };

  // A second into the advert.
  ASSERT_TRUE(waitFor(offerShown, 40))
      << "the offer after the shot; at it: " << std::hex << window->Row(offerY)[Width / 2 + 135];
  ASSERT_TRUE(Tap(*window, Width / 2, offerY));
  ASSERT_TRUE(waitFor([&] { return advertShown() && progress() >= 0.2; }, 10));
  ASSERT_TRUE(Tap(*window, Width - 75, 45));
  ASSERT_TRUE(waitFor([&] { return !advertShown(); }, 3)) << "SKIP ended the advert";

  // Again, held from just before the end of the countdown until after it.
  ASSERT_TRUE(waitFor(offerShown, 10)) << "the offer stays for another try";
  ASSERT_TRUE(Tap(*window, Width / 2, offerY));
  ASSERT_TRUE(waitFor([&] { return advertShown() && progress() >= 0.96; }, 10));
  ASSERT_TRUE(window->Xdo("mousemove " + std::to_string(Width - 75) + " 45 mousedown 1"));
  waitFor([&] { return !advertShown() || progress() >= 1; }, 2);
  waitFor([&] { return !advertShown(); }, 0.5);
  ASSERT_TRUE(window->Xdo("mouseup 1"));
  ASSERT_TRUE(Tap(*window, Width / 2, closeY));

  const Json state = window->Finish();
  ASSERT_TRUE(state.is_object()) << window->Log();
  const std::string log = window->Log();
  EXPECT_EQ(log.find("rewardedVideo completed"), std::string::npos) << log;
  EXPECT_NE(log.find("rewardedVideo skipped"), std::string::npos) << log;
  EXPECT_EQ(state["lastShot"]["reward"], state["lastShot"]["distanceReward"])
      << "the reward was not doubled";
}

TEST_F(WindowInputTest, APressOnTheGearOpensTheSettings) {
  window->Start("--seconds 3");
  ASSERT_TRUE(FindTapBar(*window)) << window->Log();
  Sleep(0.8);                                 // the main menu takes taps once its opening has run
  ASSERT_TRUE(Tap(*window, Width - 46, 46));  // the gear: 92 units in from the top right corner
  const Json state = window->Finish();
  ASSERT_TRUE(state.is_object()) << window->Log();
  EXPECT_TRUE(state["screens"]["SettingsMenuUIController"].get<bool>());
  EXPECT_FALSE(state["ball"]["inPlay"].get<bool>()) << "the press reached the gear only";
}

TEST_F(WindowInputTest, APressOnASettingsRowsLabelFlipsItsSwitch) {
  window->Start("--seconds 6");
  ASSERT_TRUE(FindTapBar(*window)) << window->Log();
  Sleep(0.8);
  ASSERT_TRUE(Tap(*window, Width - 46, 46));  // the gear
  Sleep(2.0);                                 // the settings panel has slid in
  ASSERT_TRUE(Tap(*window, 240, 417));        // the words "Sound effects", left of the switch
  const Json state = window->Finish();
  ASSERT_TRUE(state.is_object()) << window->Log();
  EXPECT_TRUE(state["screens"]["SettingsMenuUIController"].get<bool>());
  const Json& settings = state["profile"]["Settings"];
  EXPECT_FALSE(settings["SoundEffectsOn"].get<bool>()) << "the row's label flipped its switch";
  EXPECT_TRUE(settings["MusicOn"].get<bool>()) << "and no other";
  EXPECT_TRUE(settings["HapticsOn"].get<bool>());
}

TEST_F(WindowInputTest, ADragAcrossTheMiddleThirdSteersTheBall) {
  window->Start("--seconds 8");
  const std::optional<int> bar = FindTapBar(*window);
  ASSERT_TRUE(bar) << window->Log();
  ASSERT_TRUE(Tap(*window, Width / 2, *bar - 120));
  Sleep(2.8);  // the kick's run-up: the ball leaves the foot 2.4 s after the tap
  const int y = Height / 2;
  ASSERT_TRUE(window->Xdo("mousemove " + std::to_string(Width * 36 / 100) + " " +
                          std::to_string(y) + " mousedown 1"));
  for (int step = 1; step <= 10; ++step) {
    const int x = Width * 36 / 100 + (Width * 28 / 100) * step / 10;
    ASSERT_TRUE(window->Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y)));
    Sleep(0.05);
  }
  const Json state = window->Finish();
  ASSERT_TRUE(state.is_object()) << window->Log();
  ASSERT_TRUE(state["ball"]["inPlay"].get<bool>()) << "the tap kicked";
  EXPECT_GT(state["ball"]["position"][0].get<double>(), 1.5) << "pulled to the right";
}

}  // namespace
