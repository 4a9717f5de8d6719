// The screens as drawn by the real game in a window on a virtual display, at 9:16 (540 x 960):
// the first-coach popup (its Set button faded until a coach is picked), the main menu, the settings
// popup and the game-over screen, each judged by the colours of the regions its layout puts things
// in (panels, ribbons, buttons, switches, the dimmed backdrop), not by a pixel golden. Runs only
// with LONGSHOT_DISPLAY_TESTS=1 under xvfb-run -a -s "-screen 0 1080x1920x24".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/screens/screen_test_support.h"
#include "tests/support/screenshot_support.h"

namespace {

bool Bright(const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool Green(const Rgb& c) { return c.g > c.r + 50 && c.g > c.b + 40; }
bool Blue(const Rgb& c) { return c.b > c.r + 70 && c.b > c.g + 20; }
bool Dark(const Rgb& c) { return c.r < 110 && c.g < 120 && c.b < 140; }

class ScreensScreenshotTest : public DisplayTest {
 protected:
  /// Runs the game in a 540 x 960 window for `seconds` with `script` and reads its last frame.
  Picture Shoot(const std::string& script, double seconds) {
    return ShootWindow(dir.Path(), {.Script = script, .Seconds = seconds});
  }
  TempDir dir;
};

TEST_F(ScreensScreenshotTest, TheFirstCoachPopupShowsFourCoachesOverADimmedGame) {
  const Picture p = Shoot("", 3);
  if (p.Rgb.empty()) return;
  EXPECT_TRUE(Dark(Mean(p, 0.0f, 0.10f, 0.06f, 0.14f)))
      << "dimmed backdrop: " << Mean(p, 0.0f, 0.10f, 0.06f, 0.14f);
  EXPECT_TRUE(Blue(Mean(p, 0.25f, 0.18f, 0.75f, 0.19f)))
      << "title ribbon: " << Mean(p, 0.25f, 0.18f, 0.75f, 0.19f);
  EXPECT_TRUE(Bright(Mean(p, 0.09f, 0.55f, 0.13f, 0.6f)))
      << "white panel: " << Mean(p, 0.09f, 0.55f, 0.13f, 0.6f);
  // The coaches' cards in their second colours: Kelvaro gold, Orrin white, Tamsel black, Vesko
  // gold.
  const Rgb kelvaro = Mean(p, 0.19f, 0.335f, 0.22f, 0.35f),
            orrin = Mean(p, 0.53f, 0.335f, 0.56f, 0.35f);
  const Rgb tamsel = Mean(p, 0.19f, 0.54f, 0.22f, 0.555f),
            vesko = Mean(p, 0.53f, 0.54f, 0.56f, 0.555f);
  EXPECT_TRUE(kelvaro.r > 200 && kelvaro.b < 140) << "Kelvaro: " << kelvaro;
  EXPECT_TRUE(Bright(orrin)) << "Orrin: " << orrin;
  EXPECT_TRUE(tamsel.r < 130 && std::abs(tamsel.r - tamsel.b) < 20) << "Tamsel: " << tamsel;
  EXPECT_TRUE(vesko.r > 200 && vesko.b < 140) << "Vesko: " << vesko;
  // A live picture: the coach (kit colour) stands in the middle of the card, not its background.
  const Rgb kit = Mean(p, 0.3f, 0.38f, 0.34f, 0.4f);
  EXPECT_TRUE(kit.b > kit.r + 60) << "Kelvaro's blue kit: " << kit;
}

TEST_F(ScreensScreenshotTest, TheMainMenuShowsItsUpgradesTapBarAndCurrency) {
  StoreProfile(dir.Path());
  const Picture p = Shoot("", 2);
  if (p.Rgb.empty()) return;
  for (const float x : {0.0f, 0.46f}) {  // the power card, then the bounce card
    const Rgb face = Mean(p, x + 0.4f, 0.87f, x + 0.46f, 0.88f),
              pill = Mean(p, x + 0.38f, 0.925f, x + 0.44f, 0.945f);
    EXPECT_TRUE(Bright(face)) << "upgrade card at " << x << ": " << face;
    EXPECT_TRUE(Green(pill)) << "price pill at " << x << ": " << pill;
  }
  const Rgb red = Mean(p, 0.485f, 0.797f, 0.515f, 0.807f);
  EXPECT_TRUE(red.r > 180 && red.g < 120) << "the tap bar's red centre: " << red;
  const Rgb sky = Mean(p, 0.45f, 0.02f, 0.6f, 0.05f);
  EXPECT_TRUE(sky.b > sky.r + 40) << "sky behind the top row: " << sky;
  const Rgb coin = Mean(p, 0.06f, 0.04f, 0.08f, 0.055f);
  EXPECT_TRUE(coin.r > 180 && coin.b < 120) << "the gold coin of the currency display: " << coin;
}

TEST_F(ScreensScreenshotTest, TheSettingsPopupShowsItsSwitchesOverADimmedMenu) {
  StoreProfile(dir.Path());
  const Picture p = Shoot("at 1 click Settings\n", 4);
  if (p.Rgb.empty()) return;
  EXPECT_TRUE(Dark(Mean(p, 0.0f, 0.1f, 0.06f, 0.14f)))
      << "dimmed backdrop: " << Mean(p, 0.0f, 0.1f, 0.06f, 0.14f);
  EXPECT_TRUE(Blue(Mean(p, 0.14f, 0.24f, 0.2f, 0.28f)))
      << "ribbon: " << Mean(p, 0.14f, 0.24f, 0.2f, 0.28f);
  for (const float y : {0.34f, 0.42f, 0.49f})
    EXPECT_TRUE(Green(Mean(p, 0.69f, y, 0.71f, y + 0.01f)))
        << "switch on at " << y << ": " << Mean(p, 0.69f, y, 0.71f, y + 0.01f);
  EXPECT_TRUE(Bright(Mean(p, 0.3f, 0.61f, 0.7f, 0.65f)))
      << "panel: " << Mean(p, 0.3f, 0.61f, 0.7f, 0.65f);
  EXPECT_TRUE(Green(Mean(p, 0.3f, 0.72f, 0.7f, 0.75f)))
      << "continue button: " << Mean(p, 0.3f, 0.72f, 0.7f, 0.75f);
}

TEST_F(ScreensScreenshotTest, SetLooksPressableOnlyOnceACoachIsPicked) {
  const Picture before = Shoot("", 3);
  TempDir other;
  const Picture picked =
      ShootWindow(other.Path(), {.Script = "at 2.5 click Kelvaro\n", .Seconds = 3});
  if (before.Rgb.empty() || picked.Rgb.empty()) return;
  // The face left of the caption: a vivid green once pressable; before, washed out towards the
  // white panel (a merely darker green still reads as a button to press).
  const Rgb faded = Mean(before, 0.28f, 0.76f, 0.34f, 0.8f),
            live = Mean(picked, 0.28f, 0.76f, 0.34f, 0.8f);
  EXPECT_TRUE(Green(live) && live.g > 170) << "Set once a coach is picked: " << live;
  EXPECT_GT(faded.r, live.r + 30) << "Set before a coach is picked: " << faded << " vs " << live;
  EXPECT_LT(faded.g - faded.r, live.g - live.r - 40)
      << "Set before a coach is picked: " << faded << " vs " << live;
}

TEST_F(ScreensScreenshotTest, TheGameOverScreenShowsTheResultBesideTheCoach) {
  StoreProfile(dir.Path(), [](Code::Game::PlayerData& d) {
    d.Coach = std::make_shared<Code::Game::Coach>();
    d.Coach->Name = "Kelvaro";  // a gold card
  });
  const Picture p = Shoot("at 0.5 click perfectTapBtn\n", 18);
  if (p.Rgb.empty()) return;
  EXPECT_TRUE(Green(Mean(p, 0.3f, 0.8f, 0.7f, 0.85f)))
      << "collect button: " << Mean(p, 0.3f, 0.8f, 0.7f, 0.85f);
  EXPECT_TRUE(Green(Mean(p, 0.5f, 0.2f, 0.9f, 0.24f)))
      << "result ribbon: " << Mean(p, 0.5f, 0.2f, 0.9f, 0.24f);
  EXPECT_TRUE(Bright(Mean(p, 0.46f, 0.27f, 0.52f, 0.28f)))
      << "result card: " << Mean(p, 0.46f, 0.27f, 0.52f, 0.28f);
  const Rgb card = Mean(p, 0.09f, 0.21f, 0.13f, 0.23f);
  EXPECT_TRUE(card.r > 180 && card.b < 140) << "the coach card's background beside it: " << card;
}

}  // namespace
