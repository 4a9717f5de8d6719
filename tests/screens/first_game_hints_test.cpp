// The first game teaches itself: a new profile sees the tap hint over the tap area (in place of TAP
// TO KICK) until it kicks, and the steering hint during its flights until it steers; both are
// remembered in the stored profile, so a later start shows neither.
#include "screens/first_game_hints.h"

#include <gtest/gtest.h>

#include "kick/player_input_controller.h"
#include "platform/ui/text.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::UI::FirstGameHints;
using namespace screen_test;

FirstGameHints& Hints(GameSceneFixture& game) {
  return *Controller(game).MainMenuUIController->GetComponent<FirstGameHints>();
}

TEST(FirstGameHintsTest, EachHintShowsUntilItsActionIsDoneOnceAndNeverAgain) {
  TempDir dir;
  {
    GameSceneFixture game(dir.Path());
    ASSERT_TRUE(PickFirstCoach(game));
    FirstGameHints& hints = Hints(game);
    EXPECT_TRUE(hints.tapHint->ActiveInHierarchy()) << "the tap hint over the tap area";
    EXPECT_FALSE(hints.tapPrompt->IsEnabled()) << "in place of TAP TO KICK";
    EXPECT_FALSE(hints.steerHint->ActiveInHierarchy());

    ASSERT_TRUE(Click(game, "perfectTapBtn"));
    game.RunFrames(1);
    EXPECT_FALSE(hints.tapHint->ActiveInHierarchy()) << "gone with the kick";
    EXPECT_TRUE(hints.tapPrompt->IsEnabled());
    ASSERT_GE(RunUntil(
                  game, [&] { return Controller(game).InGameUIController->IsOpen(); }, 5),
              0);
    game.RunFrames(1);
    EXPECT_TRUE(hints.steerHint->ActiveInHierarchy()) << "the steering hint in the flight";
    // A finger resting in the middle is not steering yet; one across the band is.
    auto& steering = Code::Game::PlayerInputController::Instance();
    steering.input = 0.55f;
    game.RunFrames(2);
    EXPECT_TRUE(hints.steerHint->ActiveInHierarchy());
    game.input.SetPointer(true,
                          {game.input.ScreenWidth() * 0.62f, game.input.ScreenHeight() * 0.5f});
    game.RunFrames(3);
    game.input.SetPointer(false, {0, 0});
    EXPECT_FALSE(hints.steerHint->ActiveInHierarchy()) << "gone once steered";
    ASSERT_GE(RunUntil(
                  game, [&] { return Click(game, "retry"); }, 60),
              0)
        << "the shot ends and is collected, which saves";
    const Json stored = StoredProfile(game);
    EXPECT_EQ(stored["Settings"]["TapHintDone"], true);
    EXPECT_EQ(stored["Settings"]["SteerHintDone"], true);
  }
  GameSceneFixture again(dir.Path());
  again.RunFrames(2);
  FirstGameHints& hints = Hints(again);
  EXPECT_FALSE(hints.tapHint->ActiveInHierarchy()) << "never again";
  EXPECT_TRUE(hints.tapPrompt->IsEnabled());
  ASSERT_TRUE(Click(again, "perfectTapBtn"));
  ASSERT_GE(RunUntil(
                again, [&] { return Controller(again).InGameUIController->IsOpen(); }, 5),
            0);
  again.RunFrames(2);
  EXPECT_FALSE(hints.steerHint->ActiveInHierarchy());
}

// A player who does not steer in the first flight is shown the hint again in the next.
TEST(FirstGameHintsTest, TheSteeringHintComesBackUntilThePlayerSteers) {
  TempDir dir;
  StoreProfile(dir.Path(), [](Code::Game::PlayerData& p) { p.Settings.TapHintDone = true; });
  GameSceneFixture game(dir.Path());
  game.RunFrames(2);
  FirstGameHints& hints = Hints(game);
  EXPECT_FALSE(hints.tapHint->ActiveInHierarchy());
  for (int shot = 0; shot < 2; ++shot) {
    ASSERT_TRUE(Click(game, "perfectTapBtn"));
    ASSERT_GE(RunUntil(
                  game, [&] { return Controller(game).InGameUIController->IsOpen(); }, 5),
              0);
    game.RunFrames(1);
    EXPECT_TRUE(hints.steerHint->ActiveInHierarchy()) << "shot " << shot;
    ASSERT_GE(RunUntil(
                  game, [&] { return Click(game, "retry"); }, 60),
              0);
    EXPECT_FALSE(hints.steerHint->ActiveInHierarchy()) << "only in the flight";
    ASSERT_GE(RunUntil(
                  game, [&] { return Controller(game).MainMenuUIController->IsOpen(); }, 3),
              0);
  }
  EXPECT_EQ(StoredProfile(game)["Settings"]["SteerHintDone"], false);
}

}  // namespace
