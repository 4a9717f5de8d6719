// A player who has been at it for a while, played on the real game world headless with a finger's
// taps at the widgets' places on the screen: a player at the top level who kicks, collects and
// starts again.
#include <gtest/gtest.h>

#include "customisation/playercard.h"
#include "screens/game_over_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/upgrade_button.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::GameController;
using Code::Game::PlayerData;
using namespace screen_test;

/// Taps the tap area once the main menu takes taps, and collects the reward of the shot.
::testing::AssertionResult KickAndCollect(GameSceneFixture& game) {
  GameController& controller = Controller(game);
  const Button* tapArea = controller.MainMenuUIController->perfectTapBtn;
  if (RunUntil(
          game, [&] { return game.world->UI().CanReceivePointer(*tapArea); }, 5) < 0)
    return ::testing::AssertionFailure() << "the tap area takes no taps";
  if (const auto tapped = TapOn(game, tapArea); !tapped) return tapped;
  const Button* collect = controller.GameOverUIController->retry;
  if (RunUntil(
          game, [&] { return game.world->UI().CanReceivePointer(*collect); }, 90) < 0)
    return ::testing::AssertionFailure() << "the shot never reached the game-over screen";
  if (const auto tapped = TapOn(game, collect); !tapped) return tapped;
  if (RunUntil(
          game, [&] { return controller.MainMenuUIController->IsOpen(); }, 3) < 0)
    return ::testing::AssertionFailure() << "COLLECT did not lead back to the main menu";
  return ::testing::AssertionSuccess();
}

TEST(ReturningPlayerTest, APlayerAtTheTopLevelKeepsItThroughAShotAndEveryStart) {
  TempDir dir;
  StoreProfile(dir.Path(), [](PlayerData& p) {
    p.Statistics.PowerLevel = p.Statistics.BounceLevel = 100;
    p.Statistics.Level = 100;
  });
  for (const char* start : {"first start", "next start"}) {
    SCOPED_TRACE(start);
    GameSceneFixture game(dir.Path());
    game.RunFrames(2);
    GameController& controller = Controller(game);
    EXPECT_FALSE(game.log.ContainsFragment("PowerLevel")) << "no warning about the level";
    EXPECT_EQ(controller.mainMenuCard->PlayerLevel->GetText(), "100");
    EXPECT_EQ(controller.MainMenuUIController->buyPower->costText->GetText(), "Max Level");
    ASSERT_TRUE(KickAndCollect(game));
    const Json stored = StoredProfile(game);
    EXPECT_EQ(stored["Statistics"]["PowerLevel"], 100);
    EXPECT_EQ(stored["Statistics"]["BounceLevel"], 100);
    EXPECT_FALSE(game.settings.HasKey(PlayerData::BackupKey)) << "nothing had to be corrected";
  }
}

}  // namespace
