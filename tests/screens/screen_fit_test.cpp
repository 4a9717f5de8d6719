// Every screen whole on the phones most people hold: at 360, 375, 390, 412 and 430 CSS pixels wide
// (9:16, 9:19.5 and 9:20) and on a 3:4 tablet, each screen of the game is visited the way a player
// reaches it, and its layout report must show every button and label wholly on the screen, none
// overlapping another, and no text running past its box.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/layout_report.h"
#include "screens/game_over_ui_controller.h"
#include "tests/screens/screen_test_support.h"
#include "tests/support/layout_checks.h"

namespace {

using namespace screen_test;

struct Phone {
  const char* name;
  int width, height;  // CSS pixels
};
constexpr Phone Phones[] = {{"360x640", 360, 640}, {"375x812", 375, 812}, {"390x844", 390, 844},
                            {"412x915", 412, 915}, {"430x932", 430, 932}, {"768x1024", 768, 1024}};

class ScreenFitTest : public ::testing::TestWithParam<Phone> {
 protected:
  void Start(const std::function<void(Code::Game::PlayerData&)>& edit = {}, bool stored = true) {
    game.reset();
    if (stored) StoreProfile(dir.Path(), edit);
    game = std::make_unique<GameSceneFixture>(
        dir.Path(), static_cast<float>(GetParam().width) / GetParam().height);
    game->RunSeconds(1.5f);
  }
  /// Taps `name` as a player would and lets the screen settle for `seconds`.
  void Go(const char* name, float seconds = 2) {
    ASSERT_TRUE(Click(*game, name)) << name << " could not be tapped";
    game->RunSeconds(seconds);
  }
  /// A finger's tap at a fraction of the screen (x from the left, y from the top), then `seconds`.
  void TapScreen(float x, float y, float seconds) {
    ASSERT_TRUE(
        TapAt(*game, {x * game->input.ScreenWidth(), (1 - y) * game->input.ScreenHeight()}));
    game->RunSeconds(seconds);
  }
  /// The screen as it stands shows `required` and passes the layout checks.
  void ExpectWhole(const std::string& what, const std::vector<std::string>& required) {
    // The player-card menu's two cards stack: the one in front covers part of the other.
    static const std::vector<Stacked> cards{{"CoachCardSelect", "PlayerCardSelect"}};
    for (const std::string& fault : LayoutFaults(ReportLayout(*game->scene), required, cards))
      ADD_FAILURE() << what << ": " << fault;
  }
  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

const std::vector<std::string> CharacterMenu{"clothingMenu", "faceMenu", "backNumberMenu",
                                             "mainMenu",     "Settings", "carousselTitle"};
const std::vector<std::string> PlayercardMenu{"mainMenu",           "Settings", "PlayercardTitle",
                                              "PlayercardBGSelect", "share",    "PlayerName"};

TEST_P(ScreenFitTest, EveryScreenIsWholeAndNothingOverlaps) {
  Start({}, false);
  game->RunSeconds(1);
  ExpectWhole("first-coach popup", {"Kelvaro", "Orrin", "Tamsel", "Vesko", "acceptButton",
                                    "PopupRibbon Title", "description"});
  ASSERT_TRUE(PickFirstCoach(*game));
  game->RunSeconds(1.5f);
  ExpectWhole("main menu with the tap hint",
              {"buyPower", "buyBounce", "clothing", "football", "playerCard", "board", "Settings",
               "Title", "TapHintText", "SoftCurrency Amount", "PlayerName"});
  Go("board");
  ExpectWhole("board without a game server", {"BoardClose", "BoardAllTime", "BoardThisWeek",
                                              "BoardTitle", "BoardSubtitle", "BoardMessage"});
  Go("BoardClose");
  Go("Settings");
  ExpectWhole("settings", {"Music", "SoundEffects", "Haptics", "Close", "SettingsRibbon Title"});
  Go("Close");

  Go("clothing", 3);
  ExpectWhole("character menu, kit", CharacterMenu);
  Go("faceMenu", 3);
  ExpectWhole("character menu, face", CharacterMenu);
  Go("backNumberMenu", 3);
  ExpectWhole("character menu, number",
              {"backNmbrInputField", "backNameInputField", "backNumberMenu", "mainMenu"});
  Go("mainMenu", 2);

  Go("football", 3);
  ExpectWhole("football menu", {"mainMenu", "clothingMenu", "Settings", "carousselTitle"});
  Go("mainMenu", 2);

  Go("playerCard", 2);
  ExpectWhole("player-card menu", PlayercardMenu);
  Go("CountrySelect", 2);
  ExpectWhole("player-card menu, countries", {"carousselTitle", "CountryButton", "Goals"});
  TapScreen(0.1f, 0.5f, 1.5f);  // beside the card: the background closes the carousel
  Go("CoachCardSelect", 1.5f);
  ExpectWhole("player-card menu, coach in front", PlayercardMenu);
  Go("CoachSelect", 2);
  ExpectWhole("player-card menu, coaches", {"carousselTitle", "CoachButton"});
  TapScreen(0.9f, 0.55f, 1.5f);
  Go("mainMenu", 1.5f);

  Go("perfectTapBtn", 3);
  ExpectWhole("in flight with the steering hint", {"Settings", "LiveDistance", "SteerHintText"});
  ASSERT_GE(RunUntil(
                *game, [&] { return Controller(*game).GameOverUIController->IsOpen(); }, 60),
            0);
  game->RunSeconds(1.5f);
  ExpectWhole("game over",
              {"retry", "Settings", "ResultRibbon Title", "Distance", "Reward", "RewardParts"});
}

// The face carousel, sliding in, rises from behind the tab bar: never drawn over it.
TEST_P(ScreenFitTest, ASlidingCarouselPassesBehindTheTabBar) {
  Start();
  Go("clothing", 3);
  Go("faceMenu", 1.4f);  // the carousel is half way up
  const Json layout = ReportLayout(*game->scene);
  const auto box = [](const Json& node) {
    const Json& r = node["rect"];
    return UIRect{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
  };
  const auto overlap = [](const UIRect& a, const UIRect& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height &&
           b.Y < a.Y + a.Height;
  };
  int crossings = 0;
  const Json& nodes = layout["nodes"];
  for (std::size_t tab = 0; tab < nodes.size(); ++tab) {
    const std::string name = nodes[tab]["name"].get<std::string>();
    if (name != "clothingMenu" && name != "faceMenu" && name != "backNumberMenu") continue;
    for (std::size_t item = 0; item < nodes.size(); ++item) {
      if (nodes[item]["name"] != "BodyButton" || !overlap(box(nodes[item]), box(nodes[tab])))
        continue;
      ++crossings;
      EXPECT_LT(item, tab) << "a face drawn over the " << name << " tab";
    }
  }
  EXPECT_GT(crossings, 0) << "caught the carousel while it crosses the tab bar";
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenFitTest, ::testing::ValuesIn(Phones),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
