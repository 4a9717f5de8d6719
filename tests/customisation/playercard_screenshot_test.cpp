// The player-card menu and the test advert as the real game draws them in a window on a virtual
// display, at 9:16 (540 x 960), judged by the colours of the regions the layouts put things in:
// the player card in front (flag, level badge, records, the coach card peeking out behind), the
// coach card in front (its light card and the coach's kit, the small player card behind), and the
// rewarded test advert covering the game-over screen. Runs only with LONGSHOT_DISPLAY_TESTS=1
// under xvfb-run -a -s "-screen 0 1080x1920x24".
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/capture.h"
#include "tests/screens/screen_test_support.h"

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool Bright() const { return r > 190 && g > 190 && b > 190; }
  bool Dark() const { return r < 90 && g < 100 && b < 110; }
  bool Gold() const { return r > 200 && g > 150 && b < 110; }
  bool Light() const { return r + g + b > 420; }
  bool Red() const { return r > g + 80 && r > b + 70; }
  bool Blue() const { return b > r + 60 && b > g + 30; }
  bool Green() const { return g > r + 40 && g > b + 30; }
  bool Orange() const { return r > 200 && g > 80 && g < 200 && b < 90; }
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

class PlayercardScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* flag = std::getenv("LONGSHOT_DISPLAY_TESTS");
    if (!flag || std::string(flag) != "1")
      GTEST_SKIP() << "set LONGSHOT_DISPLAY_TESTS=1 and run under xvfb-run";
  }
  /// Runs the game in a 540 x 960 window for `seconds` with `script` and reads its last frame.
  Picture Shoot(const std::string& script, double seconds, const std::string& frameTime) {
    const auto scriptPath = dir.Path() / "script.txt";
    const auto shot = dir.Path() / "shot.png";
    std::ofstream(scriptPath) << script;
    // No program on the PATH: a share only logs where the picture is instead of opening it.
    const std::string command = "PATH= " + std::string(LONGSHOT_BINARY) + " --data-dir '" +
                                dir.Path().string() + "' --window 540x960 --fixed-dt " + frameTime +
                                " --seconds " + std::to_string(seconds) + " --script '" +
                                scriptPath.string() + "' --screenshot '" + shot.string() +
                                "' >/dev/null 2>&1";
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

TEST_F(PlayercardScreenshotTest, ThePlayerCardInFrontWithTheCoachCardBehind) {
  screen_test::StoreProfile(
      dir.Path(), [](Code::Game::PlayerData& d) { d.Country = Code::Game::ECountry::NL; });
  const Picture p = Shoot("at 1 click playerCard\nat 2.5 click share\n", 3, "0.05");
  if (p.Rgb.empty()) return;
  // SHARE saved the card alone: 600 x 850 canvas units at half a pixel each.
  Picture card;
  std::string error;
  ASSERT_TRUE(ReadPng(dir.Path() / "cache" / "Shared img.png", card, &error)) << error;
  EXPECT_EQ(card.Width, 300);
  EXPECT_EQ(card.Height, 425);
  EXPECT_TRUE(Mean(card, 0.14f, 0.05f, 0.25f, 0.07f).Red())
      << "the flag at the card's corner: " << Mean(card, 0.14f, 0.05f, 0.25f, 0.07f);
  EXPECT_TRUE(Mean(card, 0.74f, 0.095f, 0.77f, 0.115f).Gold())
      << "the level badge: " << Mean(card, 0.74f, 0.095f, 0.77f, 0.115f);
  EXPECT_TRUE(Mean(p, 0.36f, 0.385f, 0.42f, 0.393f).Red())
      << "the flag's red band: " << Mean(p, 0.36f, 0.385f, 0.42f, 0.393f);
  EXPECT_TRUE(Mean(p, 0.36f, 0.42f, 0.42f, 0.428f).Blue())
      << "its blue band: " << Mean(p, 0.36f, 0.42f, 0.42f, 0.428f);
  EXPECT_TRUE(Mean(p, 0.696f, 0.408f, 0.715f, 0.419f).Gold())
      << "the level badge: " << Mean(p, 0.696f, 0.408f, 0.715f, 0.419f);
  EXPECT_TRUE(Mean(p, 0.60f, 0.70f, 0.66f, 0.71f).Dark())
      << "the records panel: " << Mean(p, 0.60f, 0.70f, 0.66f, 0.71f);
  EXPECT_TRUE(Mean(p, 0.13f, 0.31f, 0.17f, 0.34f).Light())
      << "the coach card behind: " << Mean(p, 0.13f, 0.31f, 0.17f, 0.34f);
  EXPECT_TRUE(Mean(p, 0.40f, 0.165f, 0.60f, 0.175f).Blue())
      << "the COUNTRY selector: " << Mean(p, 0.40f, 0.165f, 0.60f, 0.175f);
}

TEST_F(PlayercardScreenshotTest, TheCoachCardInFrontWithTheSmallPlayerCardBehind) {
  screen_test::StoreProfile(dir.Path());
  const Picture p = Shoot("at 1 click playerCard\nat 3 click CoachCardSelect\n", 5, "0.05");
  if (p.Rgb.empty()) return;
  EXPECT_TRUE(Mean(p, 0.33f, 0.70f, 0.40f, 0.75f).Light())
      << "the big coach card: " << Mean(p, 0.33f, 0.70f, 0.40f, 0.75f);
  EXPECT_TRUE(Mean(p, 0.53f, 0.58f, 0.59f, 0.62f).Blue())
      << "the first coach's blue kit: " << Mean(p, 0.53f, 0.58f, 0.59f, 0.62f);
  EXPECT_TRUE(Mean(p, 0.395f, 0.22f, 0.41f, 0.235f).Gold())
      << "the small card's level badge: " << Mean(p, 0.395f, 0.22f, 0.41f, 0.235f);
  EXPECT_TRUE(Mean(p, 0.40f, 0.165f, 0.60f, 0.175f).Orange())
      << "the COACH selector: " << Mean(p, 0.40f, 0.165f, 0.60f, 0.175f);
}

TEST_F(PlayercardScreenshotTest, TheTestAdvertCoversTheGameOverScreen) {
  // One kick short of the offer; the advert is up for its countdown when the picture is taken.
  screen_test::StoreProfile(dir.Path(), [](Code::Game::PlayerData& d) { d.Settings.Shots = 1; });
  const Picture p = Shoot("at 2.5 click perfectTapBtn\nat 22 click Scorex2\n", 23.5, "0.05");
  if (p.Rgb.empty()) return;
  EXPECT_TRUE(Mean(p, 0.30f, 0.45f, 0.35f, 0.48f).Orange())
      << "the advert's picture: " << Mean(p, 0.30f, 0.45f, 0.35f, 0.48f);
  EXPECT_TRUE(Mean(p, 0.0f, 0.30f, 0.05f, 0.35f).Blue())
      << "its backdrop, edge to edge: " << Mean(p, 0.0f, 0.30f, 0.05f, 0.35f);
  EXPECT_TRUE(Mean(p, 0.0f, 0.90f, 0.05f, 0.95f).Dark())
      << "darker at the bottom: " << Mean(p, 0.0f, 0.90f, 0.05f, 0.95f);
}

}  // namespace
