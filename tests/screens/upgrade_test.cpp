// Upgrade prices and the main menu's two upgrade buttons in the running game: the price table,
// a purchase at exactly the price, a press priced by the level held at that moment, the step from
// level 98 to the "Max Level" state, a refused purchase with its red flash, a stored maximum level
// and a button of an unknown type.
#include "screens/upgrade_button.h"

#include <gtest/gtest.h>

#include "screens/currency_container.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/upgrade_cost_helper.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::PlayerData;
using Code::Game::UI::EUpgradeType;
using Code::Game::UI::UpgradeButton;
using Code::Game::Util::UpgradeCostHelper;
using namespace screen_test;

// The price is 1000 + 2000 × (level − 1), capped at 50000. Level 25 gives 1000 + 24 × 2000 =
// 49000; level 26 would give 51000 and is cut to 50000. The cap works from above only, so level 0
// comes out at −1000.
TEST(UpgradeCostTest, PricesRiseByTwoThousandAndStopAtFiftyThousand) {
  const struct {
    int level;
    const char* price;
  } table[] = {
      {1, "1000"},   {2, "3000"},   {3, "5000"}, {10, "19000"}, {25, "49000"},
      {26, "50000"}, {98, "50000"}, {0, "-1000"}};  // a level below 1 only comes from a hand-edited
                                                    // profile: the formula still holds
  for (const auto& row : table)
    EXPECT_EQ(UpgradeCostHelper::CalculateNextUpgradeCost(row.level).ToString(), row.price)
        << "level " << row.level;
}

// Each test gets its own directory and at most one running game on it. Tests reach the buttons and
// the profile through the running game, so a reference taken from it is dead after `game.reset()`.
class UpgradeButtonTest : public ::testing::Test {
 protected:
  /// Starts the game on a stored profile with these levels and coins.
  void Start(int powerLevel, int bounceLevel, int coins) {
    // The profile has to be on disk before the game is built, because the game reads its levels
    // and coins from this directory.
    StoreProfile(dir.Path(), [&](PlayerData& data) {
      data.Statistics.PowerLevel = powerLevel;
      data.Statistics.BounceLevel = bounceLevel;
      data.Inventory.SoftCurrency = coins;
    });
    // The new game is built before the assignment destroys the old one. Tests that call Start() in
    // a loop therefore reset `game` at the end of each pass, so that two games never share the
    // directory.
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);  // the main menu opens
  }
  UpgradeButton& Power() { return *Controller(*game).MainMenuUIController->buyPower; }
  UpgradeButton& Bounce() { return *Controller(*game).MainMenuUIController->buyBounce; }
  PlayerData& Profile() { return *Model(*game).PlayerData; }

  // Declared before `game`, so it is destroyed after it: the directory outlives the game that uses
  // it.
  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

// Start() is left out on purpose: with nothing stored in the directory, the labels show the game's
// own defaults.
TEST_F(UpgradeButtonTest, ANewProfileShowsLevelOneAtOneThousand) {
  game = std::make_unique<GameSceneFixture>(dir.Path());
  for (UpgradeButton* button : {&Power(), &Bounce()}) {
    EXPECT_EQ(button->levelText->GetText(), "1");
    EXPECT_EQ(button->costText->GetText(), "1000");
    EXPECT_EQ(button->costText->FontSize, 24);
    EXPECT_TRUE(button->Interactable);
  }
  EXPECT_EQ(Power().Type(), EUpgradeType::POWER);
  EXPECT_EQ(Bounce().Type(), EUpgradeType::BOUNCE);
}

TEST_F(UpgradeButtonTest, APurchaseAtExactlyThePriceGoesThroughAndIsSaved) {
  // The coins equal the price, so a check that asked for more than the price would fail here.
  // Level 10 costs 1000 + 9 × 2000 = 19000, leaves 0 coins, and level 11 then shows 21000.
  const struct {
    const char* button;
    int level, coins;
    const char* nextPrice;
  } table[] = {{"buyPower", 1, 1000, "3000"}, {"buyBounce", 10, 19000, "21000"}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.button);
    const bool power = std::string(row.button) == "buyPower";
    Start(power ? row.level : 1, power ? 1 : row.level, row.coins);
    ASSERT_TRUE(Click(*game, row.button));
    const int level = power ? Profile().Statistics.PowerLevel : Profile().Statistics.BounceLevel;
    EXPECT_EQ(level, row.level + 1);
    EXPECT_EQ(Profile().Inventory.SoftCurrency, 0);
    UpgradeButton& button = power ? Power() : Bounce();
    EXPECT_EQ(button.costText->GetText(), row.nextPrice);
    EXPECT_EQ(button.levelText->GetText(), std::to_string(row.level + 1));
    // The stored profile is checked apart from the one in memory, since a purchase that changed
    // only the model would pass the lines above.
    const Json stored = StoredProfile(*game);
    EXPECT_EQ(stored["Inventory"]["SoftCurrency"], 0);
    EXPECT_EQ(stored["Statistics"][power ? "PowerLevel" : "BounceLevel"], row.level + 1);
    game.reset();
  }
}

TEST_F(UpgradeButtonTest, APressChargesThePriceOfTheLevelHeldAtThatMoment) {
  Start(1, 1, 20000);
  // The label still says 1000 while level 5 costs 1000 + 4 × 2000 = 9000. A button that charged a
  // remembered price would leave 19000 coins instead of 11000.
  Profile().Statistics.PowerLevel = 5;  // changed behind the button's back, its labels not redrawn
  ASSERT_TRUE(Click(*game, "buyPower"));
  EXPECT_EQ(Profile().Statistics.PowerLevel, 6);
  EXPECT_EQ(Profile().Inventory.SoftCurrency, 20000 - 9000) << "the price of level 5, not of 1";
}

TEST_F(UpgradeButtonTest, LevelNinetyEightBuysNinetyNineAndReachesTheMaximum) {
  // After paying 50000 the player still has 70000, enough for another purchase at the capped
  // price. The second press below is thus refused because of the level, not for want of coins.
  Start(98, 98, 120000);
  ASSERT_TRUE(Click(*game, "buyPower"));
  EXPECT_EQ(Profile().Statistics.PowerLevel, 99);
  EXPECT_EQ(Profile().Inventory.SoftCurrency, 70000) << "the price is capped at 50000";
  EXPECT_EQ(Power().costText->GetText(), "Max Level");
  EXPECT_EQ(Power().costText->FontSize, 18);
  EXPECT_EQ(Power().levelText->GetText(), "99");
  EXPECT_FALSE(Power().Interactable);
  EXPECT_FALSE(Click(*game, "buyPower")) << "a maxed-out button takes no more taps";
  EXPECT_EQ(Profile().Inventory.SoftCurrency, 70000);
  EXPECT_EQ(Bounce().costText->GetText(), "50000") << "the other upgrade is not touched";
}

TEST_F(UpgradeButtonTest, AStoredLevelOfNinetyNineOrMoreStartsAtTheMaximum) {
  // Level 100 lies past the maximum and is shown as 99, so the label is clamped and does not
  // repeat the stored number.
  for (const int level : {99, 100}) {
    Start(level, 5, 0);
    EXPECT_EQ(Power().costText->GetText(), "Max Level");
    EXPECT_EQ(Power().levelText->GetText(), "99");
    EXPECT_FALSE(Power().Interactable);
    EXPECT_EQ(Bounce().costText->GetText(), "9000");
    game.reset();
  }
}

TEST_F(UpgradeButtonTest, TooFewCoinsBlinkThePriceAndOneCurrencyDisplayRedForThreeSeconds) {
  // One coin short of level 25's price of 49000. The click itself still lands: lack of coins does
  // not disable the button, it only refuses the purchase.
  Start(25, 1, 48999);
  ASSERT_TRUE(Click(*game, "buyPower"));
  EXPECT_EQ(Profile().Statistics.PowerLevel, 25);
  EXPECT_EQ(Profile().Inventory.SoftCurrency, 48999);
  EXPECT_TRUE(Model(*game).FlashSoftCurrency) << "the request waits for a display's frame step";

  const auto& containers = Controller(*game).CurrencyContainers;
  // With a single display, "exactly one turns red" would prove nothing, so at least two are
  // required.
  ASSERT_GE(containers.size(), 2u);
  const auto redDisplays = [&] {
    int red = 0;
    for (const auto* container : containers)
      red += container->softCurrency->GetColor() == Color::Red() ? 1 : 0;
    return red;
  };
  // Blinks of 0.15 s red, 0.15 s white, after 0.15 s white: sampled in the middle of each half.
  const struct {
    // Seconds since the click, not since the previous sample. Dividing by 0.15 gives the
    // half-blink: 0.225 falls in the second one, red, and 2.925 in the twentieth and last, also
    // red. From 3.0 on everything stays white.
    float at;
    bool red;
  } samples[] = {{0.075f, false}, {0.225f, true}, {0.375f, false}, {0.525f, true},
                 {2.775f, false}, {2.925f, true}, {3.1f, false},   {3.5f, false}};
  float now = 0;
  for (const auto& sample : samples) {
    // Runs only the difference to the last sample, for example 0.225 − 0.075 = 0.15 s.
    game->RunSeconds(sample.at - now);
    now = sample.at;
    SCOPED_TRACE(sample.at);
    EXPECT_EQ(Power().costText->GetColor(), sample.red ? Color::Red() : Color::White());
    // One display takes up the request and clears the flag, so the others stay white.
    EXPECT_EQ(redDisplays(), sample.red ? 1 : 0);
  }
  EXPECT_FALSE(Model(*game).FlashSoftCurrency);
  EXPECT_EQ(Profile().Inventory.SoftCurrency, 48999);
}

TEST_F(UpgradeButtonTest, AButtonOfAnUnknownTypeIsRefusedWithAnError) {
  Start(3, 3, 100000);
  GameObject& object = game->scene->CreateObject("buyMystery");
  // The value 7 matches no known upgrade, which drives the button into its error branch.
  UpgradeButton& button = object.AddComponent<UpgradeButton>(static_cast<EUpgradeType>(7));
  Text& level = object.AddComponent<Text>("level", 24);
  button.levelText = &level;
  // Cleared before each step, so the error found afterwards must come from that step and not from
  // an earlier one.
  game->log.Clear();
  button.Initialize();
  EXPECT_TRUE(game->log.ContainsFragment("argument out of range"));
  // The placeholder text survives, so the type is refused before the label is written.
  EXPECT_EQ(level.GetText(), "level");
  game->RunFrames(1);  // its start step attaches the click handler
  game->log.Clear();
  button.Click();
  EXPECT_TRUE(game->log.ContainsFragment("argument out of range"));
  // 100000 coins would cover any price, so only the unknown type can have stopped the purchase.
  EXPECT_EQ(Profile().Inventory.SoftCurrency, 100000);
  EXPECT_EQ(Profile().Statistics.PowerLevel, 3);
}

}  // namespace
