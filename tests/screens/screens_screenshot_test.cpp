// The screens as drawn by the real game in a window on a virtual display, at 9:16 (540 x 960):
// the first-coach popup, the main menu, the settings popup and the game-over screen, each judged
// by the colours of the regions its layout puts things in (panels, ribbons, buttons, switches,
// the dimmed backdrop), not by a pixel golden. Runs only with LONGSHOT_DISPLAY_TESTS=1 under
// xvfb-run -a -s "-screen 0 1080x1920x24".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/capture.h"
#include "tests/screens/screen_test_support.h"

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool Bright() const { return r > 200 && g > 200 && b > 200; }
  bool Green() const { return g > r + 50 && g > b + 40; }
  bool Blue() const { return b > r + 70 && b > g + 20; }
  bool Dark() const { return r < 110 && g < 120 && b < 140; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

/// The mean colour of a box in fractions of the picture (y from the top).
Rgb Mean(const Picture& p, float x0, float y0, float x1, float y1) {
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = static_cast<int>(y0 * p.Height); y < static_cast<int>(y1 * p.Height); ++y)
    for (int x = static_cast<int>(x0 * p.Width); x < static_cast<int>(x1 * p.Width); ++x) {
      const std::uint8_t* px =
          &p.Rgb[(static_cast<std::size_t>(p.Height - 1 - y) * p.Width + x) * 3];
      r += px[0];
      g += px[1];
      b += px[2];
      ++n;
    }
  return n ? Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)} : Rgb{};
}

class ScreensScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* flag = std::getenv("LONGSHOT_DISPLAY_TESTS");
    if (!flag || std::string(flag) != "1")
      GTEST_SKIP() << "set LONGSHOT_DISPLAY_TESTS=1 and run under xvfb-run";
  }
  /// Runs the game in a 540 x 960 window for `seconds` with `script` and reads its last frame.
  Picture Shoot(const std::string& script, double seconds) {
    const auto scriptPath = dir.Path() / "script.txt";
    const auto shot = dir.Path() / "shot.png";
    std::ofstream(scriptPath) << script;
    const std::string command = std::string(LONGSHOT_BINARY) + " --data-dir '" +
                                dir.Path().string() +
                                "' --window 540x960 --fixed-dt 0.0166667 --seconds " +
                                std::to_string(seconds) + " --script '" + scriptPath.string() +
                                "' --screenshot '" + shot.string() + "' >/dev/null 2>&1";
    Picture picture;
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << "the game did not run: " << command;
      return picture;
    }
    std::string error;
    EXPECT_TRUE(ReadPng(shot, picture, &error)) << error;
    EXPECT_EQ(picture.Width, 540);
    EXPECT_EQ(picture.Height, 960);
    return picture;
  }
  TempDir dir;
};

TEST_F(ScreensScreenshotTest, TheFirstCoachPopupShowsFourCoachesOverADimmedGame) {
  const Picture p = Shoot("", 3);
  if (p.Rgb.empty()) return;
  EXPECT_TRUE(Mean(p, 0.0f, 0.10f, 0.06f, 0.14f).Dark())
      << "dimmed backdrop: " << Mean(p, 0.0f, 0.10f, 0.06f, 0.14f);
  EXPECT_TRUE(Mean(p, 0.25f, 0.18f, 0.75f, 0.19f).Blue())
      << "title ribbon: " << Mean(p, 0.25f, 0.18f, 0.75f, 0.19f);
  EXPECT_TRUE(Mean(p, 0.09f, 0.55f, 0.13f, 0.6f).Bright())
      << "white panel: " << Mean(p, 0.09f, 0.55f, 0.13f, 0.6f);
  // The coaches' cards in their second colours: Kelvaro gold, Orrin white, Tamsel black, Vesko
  // gold.
  const Rgb kelvaro = Mean(p, 0.19f, 0.335f, 0.22f, 0.35f),
            orrin = Mean(p, 0.53f, 0.335f, 0.56f, 0.35f);
  const Rgb tamsel = Mean(p, 0.19f, 0.54f, 0.22f, 0.555f),
            vesko = Mean(p, 0.53f, 0.54f, 0.56f, 0.555f);
  EXPECT_TRUE(kelvaro.r > 200 && kelvaro.b < 140) << "Kelvaro: " << kelvaro;
  EXPECT_TRUE(orrin.Bright()) << "Orrin: " << orrin;
  EXPECT_TRUE(tamsel.r < 130 && std::abs(tamsel.r - tamsel.b) < 20) << "Tamsel: " << tamsel;
  EXPECT_TRUE(vesko.r > 200 && vesko.b < 140) << "Vesko: " << vesko;
  // A live picture: the coach (kit colour) stands in the middle of the card, not its background.
  const Rgb kit = Mean(p, 0.3f, 0.38f, 0.34f, 0.4f);
  EXPECT_TRUE(kit.b > kit.r + 60) << "Kelvaro's blue kit: " << kit;
}

TEST_F(ScreensScreenshotTest, TheMainMenuShowsItsUpgradesTapBarAndCurrency) {
  screen_test::StoreProfile(dir.Path());
  const Picture p = Shoot("", 2);
  if (p.Rgb.empty()) return;
  for (const float x : {0.0f, 0.46f}) {  // the power card, then the bounce card
    const Rgb face = Mean(p, x + 0.4f, 0.87f, x + 0.46f, 0.88f),
              pill = Mean(p, x + 0.38f, 0.925f, x + 0.44f, 0.945f);
    EXPECT_TRUE(face.Bright()) << "upgrade card at " << x << ": " << face;
    EXPECT_TRUE(pill.Green()) << "price pill at " << x << ": " << pill;
  }
  const Rgb red = Mean(p, 0.485f, 0.735f, 0.515f, 0.745f);
  EXPECT_TRUE(red.r > 180 && red.g < 120) << "the tap bar's red centre: " << red;
  const Rgb sky = Mean(p, 0.45f, 0.02f, 0.6f, 0.05f);
  EXPECT_TRUE(sky.b > sky.r + 40) << "sky behind the top row: " << sky;
  const Rgb coin = Mean(p, 0.06f, 0.04f, 0.08f, 0.055f);
  EXPECT_TRUE(coin.r > 180 && coin.b < 120) << "the gold coin of the currency display: " << coin;
}

TEST_F(ScreensScreenshotTest, TheSettingsPopupShowsItsSwitchesOverADimmedMenu) {
  screen_test::StoreProfile(dir.Path());
  const Picture p = Shoot("at 1 click Settings\n", 4);
  if (p.Rgb.empty()) return;
  EXPECT_TRUE(Mean(p, 0.0f, 0.1f, 0.06f, 0.14f).Dark())
      << "dimmed backdrop: " << Mean(p, 0.0f, 0.1f, 0.06f, 0.14f);
  EXPECT_TRUE(Mean(p, 0.14f, 0.24f, 0.2f, 0.28f).Blue())
      << "ribbon: " << Mean(p, 0.14f, 0.24f, 0.2f, 0.28f);
  for (const float y : {0.34f, 0.42f, 0.49f})
    EXPECT_TRUE(Mean(p, 0.69f, y, 0.71f, y + 0.01f).Green())
        << "switch on at " << y << ": " << Mean(p, 0.69f, y, 0.71f, y + 0.01f);
  EXPECT_TRUE(Mean(p, 0.3f, 0.61f, 0.7f, 0.65f).Bright())
      << "panel: " << Mean(p, 0.3f, 0.61f, 0.7f, 0.65f);
  EXPECT_TRUE(Mean(p, 0.3f, 0.72f, 0.7f, 0.75f).Green())
      << "continue button: " << Mean(p, 0.3f, 0.72f, 0.7f, 0.75f);
}

TEST_F(ScreensScreenshotTest, TheGameOverScreenShowsTheResultBesideTheCoach) {
  screen_test::StoreProfile(dir.Path());
  const Picture p = Shoot("at 0.5 click perfectTapBtn\n", 18);
  if (p.Rgb.empty()) return;
  EXPECT_TRUE(Mean(p, 0.3f, 0.8f, 0.7f, 0.85f).Green())
      << "collect button: " << Mean(p, 0.3f, 0.8f, 0.7f, 0.85f);
  EXPECT_TRUE(Mean(p, 0.5f, 0.2f, 0.9f, 0.24f).Green())
      << "result ribbon: " << Mean(p, 0.5f, 0.2f, 0.9f, 0.24f);
  EXPECT_TRUE(Mean(p, 0.46f, 0.27f, 0.52f, 0.28f).Bright())
      << "result card: " << Mean(p, 0.46f, 0.27f, 0.52f, 0.28f);
  const Rgb card = Mean(p, 0.09f, 0.21f, 0.13f, 0.23f);
  EXPECT_TRUE(card.r > 180 && card.b < 140) << "the coach card's background beside it: " << card;
}

}  // namespace
