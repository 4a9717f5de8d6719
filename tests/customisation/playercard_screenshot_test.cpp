// The player-card menu and the test advert as the real game draws them in a window on a virtual
// display, at 9:16 (540 x 960), judged by the colours of the regions the layouts put things in:
// the player card in front (flag, level badge, records, the coach card peeking out behind), the
// footballer filmed onto the card in the player's kit with the chosen ball, the card shared with
// the countries carousel open, the
// coach card in front (its light card and the coach's kit, the small player card behind), and the
// rewarded test advert covering the game-over screen. Runs only with LONGSHOT_DISPLAY_TESTS=1
// under xvfb-run -a -s "-screen 0 1080x1920x24".
#include <gtest/gtest.h>

#include <string>

#include "customisation/playercard_menu_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "tests/screens/screen_test_support.h"
#include "tests/support/screenshot_support.h"

namespace {

bool Dark(const Rgb& c) { return c.r < 90 && c.g < 100 && c.b < 110; }
bool Gold(const Rgb& c) { return c.r > 200 && c.g > 150 && c.b < 110; }
bool Light(const Rgb& c) { return c.r + c.g + c.b > 420; }
bool Red(const Rgb& c) { return c.r > c.g + 80 && c.r > c.b + 70; }
bool Blue(const Rgb& c) { return c.b > c.r + 60 && c.b > c.g + 30; }
bool Orange(const Rgb& c) { return c.r > 200 && c.g > 80 && c.g < 200 && c.b < 90; }

class PlayercardScreenshotTest : public DisplayTest {
 protected:
  /// Runs the game in a 540 x 960 window for `seconds` with `script` and reads its last frame.
  Picture Shoot(const std::string& script, double seconds, const std::string& frameTime) {
    return ShootWindow(
        dir.Path(),
        {.Script = script, .Seconds = seconds, .FrameTime = frameTime, .EmptyPath = true});
  }
  TempDir dir;
};

TEST_F(PlayercardScreenshotTest, ThePlayerCardInFrontWithTheCoachCardBehind) {
  StoreProfile(dir.Path(), [](Code::Game::PlayerData& d) {
    d.Country = Code::Game::ECountry::NL;
    d.Coach = std::make_shared<Code::Game::Coach>();
    d.Coach->Name = "Kelvaro";
  });
  const Picture p = Shoot("at 1 click playerCard\nat 2.5 click share\n", 3, "0.05");
  if (p.Rgb.empty()) return;
  // SHARE saved the card alone: 600 x 850 canvas units at half a pixel each.
  Picture card;
  std::string error;
  ASSERT_TRUE(ReadPng(dir.Path() / "cache" / "Shared img.png", card, &error)) << error;
  EXPECT_EQ(card.Width, 300);
  EXPECT_EQ(card.Height, 425);
  EXPECT_TRUE(Red(Mean(card, 0.14f, 0.05f, 0.25f, 0.07f)))
      << "the flag at the card's corner: " << Mean(card, 0.14f, 0.05f, 0.25f, 0.07f);
  EXPECT_TRUE(Gold(Mean(card, 0.74f, 0.095f, 0.77f, 0.115f)))
      << "the level badge: " << Mean(card, 0.74f, 0.095f, 0.77f, 0.115f);
  EXPECT_TRUE(Red(Mean(p, 0.36f, 0.385f, 0.42f, 0.393f)))
      << "the flag's red band: " << Mean(p, 0.36f, 0.385f, 0.42f, 0.393f);
  EXPECT_TRUE(Blue(Mean(p, 0.36f, 0.42f, 0.42f, 0.428f)))
      << "its blue band: " << Mean(p, 0.36f, 0.42f, 0.42f, 0.428f);
  EXPECT_TRUE(Gold(Mean(p, 0.696f, 0.408f, 0.715f, 0.419f)))
      << "the level badge: " << Mean(p, 0.696f, 0.408f, 0.715f, 0.419f);
  EXPECT_TRUE(Dark(Mean(p, 0.60f, 0.70f, 0.66f, 0.71f)))
      << "the records panel: " << Mean(p, 0.60f, 0.70f, 0.66f, 0.71f);
  EXPECT_TRUE(Light(Mean(p, 0.13f, 0.31f, 0.17f, 0.34f)))
      << "the coach card behind: " << Mean(p, 0.13f, 0.31f, 0.17f, 0.34f);
  EXPECT_TRUE(Blue(Mean(p, 0.40f, 0.165f, 0.60f, 0.175f)))
      << "the COUNTRY selector: " << Mean(p, 0.40f, 0.165f, 0.60f, 0.175f);
}

TEST_F(PlayercardScreenshotTest, TheCoachCardInFrontWithTheSmallPlayerCardBehind) {
  StoreProfile(dir.Path(), [](Code::Game::PlayerData& d) {
    d.Coach = std::make_shared<Code::Game::Coach>();
    d.Coach->Name = "Kelvaro";
  });
  const Picture p = Shoot("at 1 click playerCard\nat 3 click CoachCardSelect\n", 5, "0.05");
  if (p.Rgb.empty()) return;
  EXPECT_TRUE(Light(Mean(p, 0.33f, 0.70f, 0.40f, 0.75f)))
      << "the big coach card: " << Mean(p, 0.33f, 0.70f, 0.40f, 0.75f);
  EXPECT_TRUE(Blue(Mean(p, 0.53f, 0.58f, 0.59f, 0.62f)))
      << "Kelvaro's blue kit: " << Mean(p, 0.53f, 0.58f, 0.59f, 0.62f);
  EXPECT_TRUE(Gold(Mean(p, 0.395f, 0.22f, 0.41f, 0.235f)))
      << "the small card's level badge: " << Mean(p, 0.395f, 0.22f, 0.41f, 0.235f);
  EXPECT_TRUE(Orange(Mean(p, 0.40f, 0.165f, 0.60f, 0.175f)))
      << "the COACH selector: " << Mean(p, 0.40f, 0.165f, 0.60f, 0.175f);
}

// Mended fault: the card showed a grey silhouette, never the player's own footballer.
TEST_F(PlayercardScreenshotTest, TheCardShowsTheFootballerInThePlayersKitWithTheChosenBall) {
  const std::string card =
      TapPlaces([](const Code::Game::GameController& game) {
        return std::vector<const Button*>{game.MainMenuUIController->playerCard};
      }).front();
  // The colours as lit on the card: the orange kit, the light blue one, the red ball.
  const auto orange = [](const Rgb& c) {
    return c.r > 130 && c.g > 0.3 * c.r && c.g < 0.6 * c.r && c.b < 30;
  };
  const auto sky = [](const Rgb& c) { return c.b > 120 && c.b > c.r + 50 && c.g > c.r + 25; };
  const auto firestorm = [](const Rgb& c) {
    return c.r > 130 && c.g < 0.4 * c.r && c.b > 0.18 * c.r;
  };
  const struct {
    const char* clothing;
    const char* ball;
    std::function<bool(const Rgb&)> kit, otherKit;
  } looks[] = {{"clothing-1-Netherlands", "Old ball", orange, sky},
               {"clothing-5-Sky", "Firestorm", sky, orange}};
  for (const auto& look : looks) {
    SCOPED_TRACE(look.clothing);
    TempDir run;
    StoreProfile(run.Path(), [&](Code::Game::PlayerData& d) {
      d.SelectedClothingID = look.clothing;
      d.SelectedBallID = look.ball;
    });
    const Picture p = ShootWindow(
        run.Path(), {.Script = "at 1 tap " + card + "\n", .Seconds = 3, .FrameTime = "0.05"});
    if (p.Rgb.empty()) return;
    // The footballer's shirt, between the name and the records, and the ball at its hand.
    EXPECT_GT(CountPixels(p, 0.51f, 0.54f, 0.62f, 0.6f, look.kit), 800) << "the kit";
    EXPECT_LT(CountPixels(p, 0.51f, 0.54f, 0.62f, 0.6f, look.otherKit), 30);
    const int red = CountPixels(p, 0.48f, 0.572f, 0.525f, 0.6f, firestorm);
    if (std::string(look.ball) == "Firestorm")
      EXPECT_GT(red, 40) << "the red ball";
    else
      EXPECT_LT(red, 10) << "the old ball is white";
  }
}

// Mended fault: SHARE with the carousel open put the carousel, over the card's records, into the
// picture.
TEST_F(PlayercardScreenshotTest, SharingWithTheCarouselOpenPicturesTheWholeCardAlone) {
  const std::vector<std::string> at = TapPlaces([](const Code::Game::GameController& game) {
    const Code::Game::UI::PlayercardMenuUIController& menu = *game.PlayercardMenuUIController;
    return std::vector<const Button*>{game.MainMenuUIController->playerCard, menu.CountrySelect,
                                      menu.share};
  });
  ASSERT_EQ(at.size(), 3u);
  const std::string &card = at[0], &countries = at[1], &share = at[2];
  StoreProfile(dir.Path());
  const Picture p = Shoot(
      "at 1 tap " + card + "\nat 2.5 tap " + countries + "\nat 4.5 tap " + share + "\n", 5, "0.05");
  if (p.Rgb.empty()) return;
  Picture shared;
  std::string error;
  ASSERT_TRUE(ReadPng(dir.Path() / "cache" / "Shared img.png", shared, &error)) << error;
  // The goals row at the card's foot: the records panel over the green card, not the carousel's
  // navy panel or its white buttons.
  const Rgb goals = Mean(shared, 0.1f, 0.84f, 0.9f, 0.9f);
  EXPECT_GT(goals.g, goals.b) << goals;
  EXPECT_FALSE(Light(goals)) << goals;
}

TEST_F(PlayercardScreenshotTest, TheTestAdvertCoversTheGameOverScreen) {
  // One kick short of the offer; the advert is up for its countdown when the picture is taken.
  StoreProfile(dir.Path(), [](Code::Game::PlayerData& d) { d.Settings.Shots = 1; });
  const Picture p = Shoot("at 2.5 click perfectTapBtn\nat 22 click Scorex2\n", 23.5, "0.05");
  if (p.Rgb.empty()) return;
  EXPECT_TRUE(Orange(Mean(p, 0.30f, 0.45f, 0.35f, 0.48f)))
      << "the advert's picture: " << Mean(p, 0.30f, 0.45f, 0.35f, 0.48f);
  EXPECT_TRUE(Blue(Mean(p, 0.0f, 0.30f, 0.05f, 0.35f)))
      << "its backdrop, edge to edge: " << Mean(p, 0.0f, 0.30f, 0.05f, 0.35f);
  EXPECT_TRUE(Dark(Mean(p, 0.0f, 0.90f, 0.05f, 0.95f)))
      << "darker at the bottom: " << Mean(p, 0.0f, 0.90f, 0.05f, 0.95f);
}

}  // namespace
