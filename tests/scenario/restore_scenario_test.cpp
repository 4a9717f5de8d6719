// Restores from the game server as a player meets them: a fresh install of a device whose account
// exists, played on the real game world headless, logged in to the real `longshot-server` on a
// free loopback port, with a finger's taps at the widgets' places on the screen: what the screens
// show and charge once the restore is in, an account that holds values out of range, and a restore
// that fails once while the player plays on.
#include <gtest/gtest.h>

#include "core/backend_service.h"
#include "customisation/character_menu_ui_controller.h"
#include "customisation/playercard.h"
#include "customisation/unlockable_body_button.h"
#include "kick/arrow_controller.h"
#include "kick/timed_tap_controller.h"
#include "platform/ui/text.h"
#include "screens/currency_container.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/upgrade_button.h"
#include "tests/screens/screen_test_support.h"
#include "tests/server/server_support.h"

namespace {

using Code::Game::GameController;
using Code::Game::PlayerData;
using namespace screen_test;

class RestoreScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server.Failure(), ""); }

  /// The game on `dir`, logged in as the development device `device`.
  void Start(const std::string& device) {
    game.reset();
    game = std::make_unique<GameSceneFixture>(
        dir.Path(), 9.0f / 16.0f, OnlineAs(server.Url(), device), ERuntimePlatform::EDITOR);
  }
  /// Runs until the log holds `line` (at most `limit` s).
  ::testing::AssertionResult RunUntilLogged(const char* line, float limit = 15) {
    if (RunUntil(
            *game, [&] { return game->log.ContainsFragment(line); }, limit) < 0)
      return ::testing::AssertionFailure() << "never logged: " << line;
    return ::testing::AssertionSuccess();
  }
  /// A new player's first step: the coach picked by tapping the first-coach popup.
  void PickFirstCoach() {
    ASSERT_TRUE(TapWhenReady(*game, game->world->UI().FindButton("Orrin")));
    ASSERT_TRUE(TapWhenReady(*game, game->world->UI().FindButton("acceptButton")));
  }
  /// A fresh install on `dir` as `device`: the coach is picked and the restore finishes.
  void StartFreshInstall(const std::string& device) {
    Start(device);
    PickFirstCoach();
    ASSERT_TRUE(RunUntilLogged(RestoredLine));
  }
  /// A PERFECT kick (the tap comes while the arrow is over the red zone) whose reward is collected.
  void PlayAPerfectShot() {
    const auto& tap = Code::Game::TimedTap::TimedTapController::Instance();
    const Button* tapArea = Game().MainMenuUIController->perfectTapBtn;
    const std::function<bool()> aimed = [&] {
      return game->world->UI().CanReceivePointer(*tapArea) &&
             tap.arrow->CurrentOverlappingColor() == Code::Game::TimedTap::ETapColor::RED;
    };
    ASSERT_GE(RunUntil(*game, aimed, 5), 0);
    ASSERT_TRUE(TapOn(*game, tapArea));
    ASSERT_TRUE(TapWhenReady(*game, Game().GameOverUIController->retry, 90));
  }
  void FailNext(const std::string& route) {
    ASSERT_EQ(Call(server.Url(), "POST", "/v1/test/fail",
                   Json{{"route", route}, {"status", 503}, {"count", 1}}.dump())
                  .status,
              200);
  }
  GameController& Game() { return Controller(*game); }

  static constexpr const char* RestoredLine = "BackendService: the profile is restored";
  ServerProcess server{{"--test-faults"}};
  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

TEST_F(RestoreScenarioTest, TheScreensShowAndChargeTheRestoredProfile) {
  ASSERT_EQ(SeedAccount(server, "phone-shown", Json::parse(R"([{"name":"level_power","value":5}])"),
                        {{"currency_soft", "100000"}, {"currency_hard", "7"}}),
            "");
  StartFreshInstall("phone-shown");
  for (const Code::Game::UI::CurrencyContainer* display : Game().CurrencyContainers) {
    EXPECT_EQ(display->softCurrency->GetText(), "100 K") << display->Name();
    EXPECT_EQ(display->hardCurrency->GetText(), "7") << display->Name();
  }
  const Code::Game::UI::UpgradeButton& power = *Game().MainMenuUIController->buyPower;
  const Code::Game::UI::UpgradeButton& bounce = *Game().MainMenuUIController->buyBounce;
  EXPECT_EQ(power.levelText->GetText(), "5");
  EXPECT_EQ(power.costText->GetText(), "9000") << "1000 x (2 x 5 - 1)";
  EXPECT_EQ(bounce.levelText->GetText(), "1");
  EXPECT_EQ(bounce.costText->GetText(), "1000");
  EXPECT_EQ(Game().mainMenuCard->PlayerLevel->GetText(), "2") << "power 5 and bounce 1";

  ASSERT_TRUE(TapWhenReady(*game, Game().MainMenuUIController->buyPower));
  EXPECT_EQ(Model(*game).PlayerData->Statistics.PowerLevel, 6);
  EXPECT_EQ(Model(*game).PlayerData->Inventory.SoftCurrency, 100000 - 9000);
  EXPECT_EQ(power.costText->GetText(), "11000");
  EXPECT_EQ(Game().CurrencyContainers.front()->softCurrency->GetText(), "91000");
}

TEST_F(RestoreScenarioTest, ValuesOutOfRangeFromTheServerAreCheckedAsAStoredProfileIs) {
  ASSERT_EQ(
      SeedAccount(server, "phone-range", Json::parse(R"([{"name":"level_power","value":2147483647},
                                          {"name":"level_bounce","value":2147483647}])"),
                  {{"unlocked_faces", "000"}}),
      "");
  StartFreshInstall("phone-range");
  const PlayerStatistics& statistics = Model(*game).PlayerData->Statistics;
  ASSERT_EQ(statistics.PowerLevel, 100);
  ASSERT_EQ(statistics.BounceLevel, 100);

  // The default face is still owned: the face tab's first button has no padlock.
  ASSERT_TRUE(TapWhenReady(*game, Game().MainMenuUIController->clothing));
  ASSERT_TRUE(TapWhenReady(*game, Game().characterMenuUIController->faceMenu));
  const auto& faces = Game().characterMenuUIController->BodyButtons();
  ASSERT_GE(RunUntil(
                *game, [&] { return !faces.empty(); }, 3),
            0);
  EXPECT_TRUE(faces.front()->ShowsOwnedLook());

  // A shot at the top power ends as any other does.
  ASSERT_TRUE(TapWhenReady(*game, Game().characterMenuUIController->mainMenu));
  ASSERT_TRUE(TapWhenReady(*game, Game().MainMenuUIController->perfectTapBtn));
  EXPECT_GE(RunUntil(
                *game, [&] { return Game().GameOverUIController->IsOpen(); }, 90),
            0)
      << "the shot ends";
}

TEST_F(RestoreScenarioTest, ARestoreThatFailedOnceMergesWhatWasPlayedSinceInsteadOfLosingIt) {
  ASSERT_EQ(SeedAccount(server, "phone-merge", Json::parse(R"([{"name":"top_distance","value":10},
                                          {"name":"level_power","value":1}])"),
                        {{"currency_soft", "5234"}, {"unlocked_clothing", "0100000000000000"}}),
            "");
  FailNext("get_user_data");
  Start("phone-merge");
  PickFirstCoach();
  ASSERT_TRUE(RunUntilLogged("BackendService: user data not downloaded"));

  // The player plays on: two shots paid out, and the coins spent on a power upgrade.
  PlayAPerfectShot();
  PlayAPerfectShot();
  const PlayerData& played = *Model(*game).PlayerData;
  const std::int32_t record = played.Statistics.TopDistance;
  ASSERT_GT(record, 10);
  ASSERT_GE(played.Inventory.SoftCurrency, 1000) << "the shots paid for an upgrade";
  ASSERT_TRUE(TapWhenReady(*game, Game().MainMenuUIController->buyPower));
  ASSERT_EQ(played.Statistics.PowerLevel, 2);
  const std::int32_t coins = played.Inventory.SoftCurrency;

  // The next start takes the unfinished restore up: the server's coins and kit join the player's.
  Start("phone-merge");
  ASSERT_TRUE(RunUntilLogged(RestoredLine));
  const PlayerData& merged = *Model(*game).PlayerData;
  EXPECT_EQ(merged.Statistics.TopDistance, record);
  EXPECT_EQ(merged.Statistics.PowerLevel, 2);
  EXPECT_EQ(merged.Inventory.SoftCurrency, 5234 + coins);
  EXPECT_EQ(merged.Inventory.ClothingUnlockedData, "1100000000000000");
  EXPECT_EQ(StoredProfile(*game)["Inventory"]["SoftCurrency"], 5234 + coins) << "and saved";
  EXPECT_EQ(Game().mainMenuCard->TopDistance->GetText(), std::to_string(record));
}

}  // namespace
