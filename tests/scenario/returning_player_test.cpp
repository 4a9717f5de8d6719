// A player who has been at it for a while, played on the real game world headless with a finger's
// taps at the widgets' places on the screen: a player at the top level who kicks, collects and
// starts again; a steered shot abandoned through the pause before its first bounce, and the shot
// after it.
#include <gtest/gtest.h>

#include "customisation/playercard.h"
#include "kick/ball.h"
#include "kick/parabola_controller.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/settings_menu_ui_controller.h"
#include "screens/upgrade_button.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::GameController;
using Code::Game::PlayerData;
using namespace screen_test;

/// Taps the tap area once the main menu takes taps, and runs until the ball has left the foot.
::testing::AssertionResult Kick(GameSceneFixture& game) {
  GameController& controller = Controller(game);
  if (auto tapped = TapWhenReady(game, controller.MainMenuUIController->perfectTapBtn); !tapped)
    return tapped;
  if (RunUntil(
          game, [&] { return controller.InGameUIController->IsOpen(); }, 5) < 0)
    return ::testing::AssertionFailure() << "the ball was not launched";
  return ::testing::AssertionSuccess();
}

/// Kicks, and collects the shot's reward once the game-over screen takes taps.
::testing::AssertionResult KickAndCollect(GameSceneFixture& game) {
  GameController& controller = Controller(game);
  if (auto kicked = Kick(game); !kicked) return kicked;
  if (auto tapped = TapWhenReady(game, controller.GameOverUIController->retry, 90); !tapped)
    return tapped;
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

/// The finger rests at (`fx`, `fy`) of the screen (0 0 top left) for `seconds`, from now.
::testing::AssertionResult HoldFinger(GameSceneFixture& game, float fx, float fy, float seconds) {
  std::string error;
  if (!game.world->Script().Load("at " + std::to_string(game.scene->Time().Time + 0.001) +
                                     " hold " + std::to_string(fx) + " " + std::to_string(fy) +
                                     " " + std::to_string(seconds),
                                 error))
    return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

TEST(ReturningPlayerTest, AShotAfterASteeredOneAbandonedInFlightFliesStraight) {
  TempDir dir;
  StoreProfile(dir.Path());
  GameSceneFixture game(dir.Path());
  game.RunFrames(2);
  GameController& controller = Controller(game);
  const auto& ball = Code::Game::Parabola::Ball::Instance();

  // Steered to the right with a finger at 0.62 of the width, then paused and left for the main
  // menu while the ball is still on its path.
  ASSERT_TRUE(Kick(game));
  ASSERT_TRUE(HoldFinger(game, 0.62f, 0.5f, 0.8f));
  game.RunSeconds(1);
  ASSERT_GT(ball.transform().Position().x, 1) << "the finger steered";
  ASSERT_TRUE(TapWhenReady(game, controller.InGameUIController->Settings));
  ASSERT_TRUE(TapWhenReady(game, controller.SettingsMenuUIController->backToMain));
  ASSERT_FALSE(ball.HadFirstBounce()) << "abandoned before the first bounce";

  // The next shot, with no finger on the screen.
  ASSERT_TRUE(Kick(game));
  ASSERT_GE(RunUntil(
                game, [&] { return controller.GameOverUIController->IsOpen(); }, 90),
            0);
  EXPECT_NEAR(ball.transform().Position().x, 0, 0.5) << "the shot ends on the road's centre line";
}

}  // namespace
