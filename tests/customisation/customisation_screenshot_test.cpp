// The character menu on each of its tabs and the football menu as drawn by the real game in a
// window on a virtual display (540 x 960): the owned item's picture on the first button of each
// carousel is a real, non-flat picture of the item (a kit, a face, a ball), and the back-number
// tab prints the typed name and the number on the shirt above the two fields, and the menu left
// from that tab opens again with its carousel. Runs only with
// LONGSHOT_DISPLAY_TESTS=1 under xvfb-run -a -s "-screen 0 1080x1920x24"; frames of 0.04 s keep the
// software renderer's work small.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "customisation/character_menu_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "tests/screens/screen_test_support.h"
#include "tests/support/screenshot_support.h"

namespace {

struct Region {
  float x0, y0, x1, y1;  // fractions of the picture, y from the top
};

struct Stats {
  double r = 0, g = 0, b = 0;  // mean colour
  double spread = 0;           // standard deviation of the brightness
};

Stats Measure(const Picture& p, Region box) {
  Stats s;
  double sum = 0, squares = 0;
  long n = 0;
  for (int y = static_cast<int>(box.y0 * p.Height); y < static_cast<int>(box.y1 * p.Height); ++y)
    for (int x = static_cast<int>(box.x0 * p.Width); x < static_cast<int>(box.x1 * p.Width); ++x) {
      const std::uint8_t* px =
          &p.Rgb[(static_cast<std::size_t>(p.Height - 1 - y) * p.Width + x) * 3];
      s.r += px[0];
      s.g += px[1];
      s.b += px[2];
      const double light = 0.3 * px[0] + 0.59 * px[1] + 0.11 * px[2];
      sum += light;
      squares += light * light;
      ++n;
    }
  if (!n) return s;
  s.r /= n;
  s.g /= n;
  s.b /= n;
  s.spread = std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
  return s;
}

// The picture of the first (owned) button of a carousel, inside its well.
constexpr Region FirstPicture{0.09f, 0.658f, 0.26f, 0.758f};

class CustomisationScreenshotTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StoreProfile(dir.Path());
  }
  Picture Shoot(const std::string& script, double seconds) {
    return ShootWindow(dir.Path(), {.Script = script, .Seconds = seconds, .FrameTime = "0.04"});
  }
  TempDir dir;
};

TEST_F(CustomisationScreenshotTest, TheClothingTabShowsTheKitOnItsButton) {
  const Picture p = Shoot("at 0.5 click clothing\n", 5);
  if (p.Rgb.empty()) return;
  const Stats kit = Measure(p, FirstPicture);
  EXPECT_GT(kit.spread, 20) << "a picture, not a flat square";
  EXPECT_GT(kit.r, kit.b + 30) << "the orange kit: " << kit.r << " " << kit.g << " " << kit.b;
  const Stats tab = Measure(p, {0.392f, 0.89f, 0.405f, 0.93f});
  EXPECT_GT(tab.r, 200);
  EXPECT_LT(tab.b, 120) << "the selected tab is tinted gold";
}

TEST_F(CustomisationScreenshotTest, TheFaceTabShowsTheFaceOnItsButton) {
  const Picture p = Shoot("at 0.5 click clothing\nat 3.5 click faceMenu\n", 7);
  if (p.Rgb.empty()) return;
  const Stats face = Measure(p, FirstPicture);
  EXPECT_GT(face.spread, 20) << "a picture, not a flat square";
  EXPECT_GT(face.r, face.b + 10) << "skin and hair: " << face.r << " " << face.g << " " << face.b;
  const Stats tab = Measure(p, {0.6f, 0.89f, 0.613f, 0.93f});
  EXPECT_GT(tab.r, 200);
  EXPECT_LT(tab.b, 120) << "the face tab is the selected one";
}

TEST_F(CustomisationScreenshotTest, TheBackNumberTabPrintsTheNameAndNumberOnTheShirt) {
  const Picture p = Shoot(
      "at 0.5 click clothing\nat 3.5 click backNumberMenu\nat 6.5 tap 0.5 0.786\n"
      "at 6.8 backspace 11\nat 7 type Zidane\n",
      9);
  if (p.Rgb.empty()) return;
  // The white lettering with its dark rim on the orange shirt: bright and very uneven.
  const Stats number = Measure(p, {0.4f, 0.3f, 0.6f, 0.37f});
  EXPECT_GT(number.spread, 35) << "the number on the back";
  const Stats name = Measure(p, {0.38f, 0.245f, 0.62f, 0.285f});
  EXPECT_GT(name.spread, 25) << "the name above it";
  const Stats field = Measure(p, {0.2f, 0.643f, 0.3f, 0.673f});
  EXPECT_GT(field.r + field.g + field.b, 600) << "the white number field";
}

TEST_F(CustomisationScreenshotTest, TheFootballMenuShowsTheBallOnItsButton) {
  const Picture p = Shoot("at 0.5 click football\n", 5);
  if (p.Rgb.empty()) return;
  const Stats ball = Measure(p, FirstPicture);
  EXPECT_GT(ball.spread, 25) << "panels of the ball, not a flat square";
  const Stats onScene = Measure(p, {0.36f, 0.28f, 0.64f, 0.43f});
  EXPECT_GT(onScene.spread, 40) << "the ball close up in the scene";
}

// Mended fault: after the number tab, home and KIT, the menu opened with no carousel.
TEST_F(CustomisationScreenshotTest, TheMenuLeftFromTheNumberTabOpensAgainWithItsCarousel) {
  const std::vector<std::string> at = TapPlaces([](const Code::Game::GameController& game) {
    const Code::Game::UI::CharacterMenuUIController& menu = *game.characterMenuUIController;
    return std::vector<const Button*>{game.MainMenuUIController->clothing, menu.backNumberMenu,
                                      menu.mainMenu};
  });
  ASSERT_EQ(at.size(), 3u);
  const std::string &kit = at[0], &number = at[1], &home = at[2];
  const Picture p = Shoot("at 0.5 tap " + kit + "\nat 4 tap " + number + "\nat 7 tap " + home +
                              "\nat 10 tap " + kit + "\n",
                          18);
  if (p.Rgb.empty()) return;
  const Stats shown = Measure(p, FirstPicture);
  EXPECT_GT(shown.spread, 20) << "the carousel's first kit, 8 s after KIT";
  EXPECT_GT(shown.r, shown.b + 30)
      << "the orange kit: " << shown.r << " " << shown.g << " " << shown.b;
}

}  // namespace
