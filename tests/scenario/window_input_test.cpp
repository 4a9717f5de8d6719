// The real `longshot` window played with the X server's own pointer events (xdotool's test input),
// each test on a private virtual display: a tap on the tap area while the arrow is over the red
// zone kicks, a press on the gear opens the settings, and a drag across the middle third steers.
// The test watches the screen for what a player would wait for (the tap bar, the arrow over the red
// zone, the settings panel at rest) and the state the game dumps every frame for what happened,
// each with a deadline; a check that nothing happened first lets a number of frames go by.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/settings.h"
#include "tests/scenario/window_game.h"
#include "tests/screens/screen_test_support.h"
#include "tests/test_support.h"

namespace {

constexpr int Width = 540, Height = 960;  // the window's default size, and the display's

using window_test::Clock;
using window_test::In;
using window_test::Near;
using window_test::OpenWindowGame;
using window_test::Sleep;
using window_test::Tap;
using WindowGame = window_test::WindowGame;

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

/// A switch or button in the game's green, not the dimmed grass behind a panel.
bool VividGreen(unsigned long pixel) {
  const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
            b = static_cast<int>(pixel & 0xFF);
  return g > 150 && g > r + 100 && g > b + 60;
}

/// Waits (at most `limit` s) until the settings panel has slid in and rests where a finger would
/// press it: its three switches (on) and the continue button, each green at its place.
bool SettingsPanelAtRest(const WindowGame& window, double limit = 60) {
  const Clock::time_point until = In(limit);
  while (Clock::now() < until) {
    bool resting = true;
    for (const auto& [x, y] : {std::pair{378, 331}, {378, 408}, {378, 475}, {270, 706}}) {
      const std::vector<unsigned long> pixel = window.Row(y, x, 1);
      resting = resting && !pixel.empty() && VividGreen(pixel[0]);
    }
    if (resting) return true;
    Sleep(0.02);
  }
  return false;
}

bool MainMenuOpen(const Json& state) { return state["screens"]["MainMenuUIController"] == true; }
bool SettingsOpen(const Json& state) {
  return state["screens"]["SettingsMenuUIController"] == true;
}

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenWindowGame(window, Width, Height); }
  std::unique_ptr<WindowGame> window;
};

TEST_F(WindowInputTest, ATapWhileTheArrowIsOverTheRedZoneKicks) {
  // Game time at half speed (a fixed 8 ms a frame at 60 frames a second), so the arrow stays over
  // the red zone long enough for the screen to be read and the tap to arrive.
  window->Start("--fixed-dt 0.008");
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
  const Json state =
      window->WaitFor([](const Json& s) { return s["ball"]["inPlay"] == true && !MainMenuOpen(s); },
                      "the tap to kick the ball and close the main menu");
  ASSERT_TRUE(state.is_object());
  EXPECT_EQ(state["lastShot"]["timing"], 0) << "PERFECT, from the red zone";
}

// The tap is judged when the finger comes down: a finger that lands while the arrow is over red
// and stays down while the arrow would sweep on into orange and yellow kicks PERFECT at once.
TEST_F(WindowInputTest, AFingerLandingOnRedKicksPerfectOnContactThoughItIsHeldOn) {
  // Game time at half speed, as above.
  window->Start("--fixed-dt 0.008");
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
  const Json kicked = window->WaitFor([](const Json& s) { return s["tapBar"]["kicked"] == true; },
                                      "the kick on contact");
  ASSERT_TRUE(kicked.is_object());
  EXPECT_TRUE(kicked["pointer"]["held"].get<bool>()) << "kicked while the finger is still down";
  EXPECT_EQ(kicked["lastShot"]["timing"], 0) << "PERFECT, from the red zone it landed on";
  EXPECT_FALSE(kicked["tapBar"]["arrowMoving"].get<bool>()) << "the arrow stopped at the contact";
  const Json later = window->WaitFrames(kicked, 60);  // held on while the arrow would sweep on
  ASSERT_TRUE(window->Xdo("mouseup 1"));
  ASSERT_TRUE(later.is_object());
  EXPECT_EQ(later["lastShot"]["timing"], 0);
}

// SKIP never pays, pressed with the X server's pointer: once a second into the test advert, and
// once just before its countdown ends, held past the end, followed by a tap where CLOSE appears
// (where a player taps next to leave). The profile is due the double-score offer after this kick.
TEST_F(WindowInputTest, SkipNeverPaysTheDoubleEvenPressedAsTheCountdownEnds) {
  window->Start("--ads normal --ads-delay 0", [](Code::Game::PlayerData& p) {
    p.Settings.Shots = 2;
    p.Settings.TapHintDone = p.Settings.SteerHintDone = true;
  });
  ASSERT_TRUE(window->WaitFor(MainMenuOpen, "the main menu").is_object());
  ASSERT_TRUE(Tap(*window, Width / 2, Height - 360));  // the tap area, above the tap bar
  // Canvas units are half a pixel in this 540 x 960 window; the x2 button is 570 up from the
  // bottom, CLOSE 250 up, and SKIP 150 in from the right, 90 down from the top.
  const int offerY = Height - 285, closeY = Height - 125;
  const auto offerPressable = [](const Json& s) { return s["offer"]["pressable"] == true; };
  const auto advertAt = [](double secondsLeft) {
    return [secondsLeft](const Json& s) {
      return s["advert"]["showing"] == true &&
             s["advert"]["secondsLeft"].get<double>() <= secondsLeft;
    };
  };
  const auto advertGone = [](const Json& s) { return s["advert"]["showing"] == false; };

  // A second into the advert.
  ASSERT_TRUE(window->WaitFor(offerPressable, "the offer after the shot").is_object());
  ASSERT_TRUE(Tap(*window, Width / 2, offerY));
  ASSERT_TRUE(window->WaitFor(advertAt(4), "a second of the advert", 10).is_object());
  ASSERT_TRUE(Tap(*window, Width - 75, 45));
  ASSERT_TRUE(window->WaitFor(advertGone, "SKIP to end the advert", 5).is_object());

  // Again, the finger landing on SKIP just before the countdown ends and lifting after it.
  ASSERT_TRUE(window->WaitFor(offerPressable, "the offer again", 10).is_object());
  ASSERT_TRUE(Tap(*window, Width / 2, offerY));
  ASSERT_TRUE(window->WaitFor(advertAt(0.15), "the end of the countdown", 10).is_object());
  ASSERT_TRUE(window->Xdo("mousemove " + std::to_string(Width - 75) + " 45 mousedown 1"));
  const Json held = window->WaitFor(
      [](const Json& s) {
        return s["advert"]["showing"] == false || s["advert"]["secondsLeft"].get<double>() <= 0;
      },
      "SKIP or the end of the countdown", 5);
  ASSERT_TRUE(held.is_object());
  ASSERT_TRUE(window->WaitFrames(held, 20).is_object());
  ASSERT_TRUE(window->Xdo("mouseup 1"));
  ASSERT_TRUE(Tap(*window, Width / 2, closeY));
  const Json after = window->WaitFrames(window->WaitFor(advertGone, "the advert gone", 5), 30);
  ASSERT_TRUE(after.is_object());
  const std::string log = window->Log();
  EXPECT_EQ(log.find("rewardedVideo completed"), std::string::npos) << log;
  EXPECT_NE(log.find("rewardedVideo skipped"), std::string::npos) << log;
  EXPECT_EQ(after["lastShot"]["reward"], after["lastShot"]["distanceReward"])
      << "the reward was not doubled";
}

TEST_F(WindowInputTest, APressOnTheGearOpensTheSettings) {
  window->Start();
  // The main menu takes taps once its opening has run.
  ASSERT_TRUE(window->WaitFor(MainMenuOpen, "the main menu").is_object());
  ASSERT_TRUE(Tap(*window, Width - 46, 46));  // the gear: 92 units in from the top right corner
  const Json opened = window->WaitFor(SettingsOpen, "the settings to open");
  ASSERT_TRUE(opened.is_object());
  const Json later = window->WaitFrames(opened, 30);
  ASSERT_TRUE(later.is_object());
  EXPECT_FALSE(later["tapBar"]["kicked"].get<bool>()) << "the press reached the gear only";
  EXPECT_FALSE(later["ball"]["inPlay"].get<bool>());
  EXPECT_TRUE(SettingsOpen(later));
}

TEST_F(WindowInputTest, APressOnASettingsRowsLabelFlipsItsSwitch) {
  window->Start();
  ASSERT_TRUE(window->WaitFor(MainMenuOpen, "the main menu").is_object());
  ASSERT_TRUE(Tap(*window, Width - 46, 46));  // the gear
  ASSERT_TRUE(window->WaitFor(SettingsOpen, "the settings to open").is_object());
  ASSERT_TRUE(SettingsPanelAtRest(*window)) << "the settings panel never came to rest";
  ASSERT_TRUE(Tap(*window, 240, 417));  // the words "Sound effects", left of the switch
  const Json flipped = window->WaitFor(
      [](const Json& s) { return s["profile"]["Settings"]["SoundEffectsOn"] == false; },
      "the sound effects to be switched off");
  ASSERT_TRUE(flipped.is_object());
  const Json later = window->WaitFrames(flipped, 30);
  ASSERT_TRUE(later.is_object());
  const Json& settings = later["profile"]["Settings"];
  EXPECT_FALSE(settings["SoundEffectsOn"].get<bool>()) << "the row's label flipped its switch";
  EXPECT_TRUE(settings["MusicOn"].get<bool>()) << "and no other";
  EXPECT_TRUE(settings["HapticsOn"].get<bool>());
  EXPECT_TRUE(SettingsOpen(later));
}

TEST_F(WindowInputTest, ADragAcrossTheMiddleThirdSteersTheBall) {
  window->Start();
  const std::optional<int> bar = FindTapBar(*window);
  ASSERT_TRUE(bar) << window->Log();
  ASSERT_TRUE(window->WaitFor(MainMenuOpen, "the main menu").is_object());
  ASSERT_TRUE(Tap(*window, Width / 2, *bar - 120));
  // The kick's run-up: the ball leaves the foot 2.4 s after the tap, and the finger steers it.
  Json state = window->WaitFor([](const Json& s) { return s["steering"]["live"] == true; },
                               "the ball to fly and take steering");
  ASSERT_TRUE(state.is_object());
  EXPECT_LT(std::abs(state["ball"]["position"][0].get<double>()), 0.5) << "launched straight";
  const int y = Height / 2;
  ASSERT_TRUE(window->Xdo("mousemove " + std::to_string(Width * 36 / 100) + " " +
                          std::to_string(y) + " mousedown 1"));
  for (int step = 1; step <= 10; ++step) {
    state = window->WaitFrames(state, 3);  // the finger moves over frames, as a drag does
    ASSERT_TRUE(state.is_object());
    const int x = Width * 36 / 100 + (Width * 28 / 100) * step / 10;
    ASSERT_TRUE(window->Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y)));
  }
  EXPECT_TRUE(
      window
          ->WaitFor([](const Json& s) { return s["ball"]["position"][0].get<double>() > 1.5; },
                    "the ball to be pulled to the right")
          .is_object());
}

}  // namespace
