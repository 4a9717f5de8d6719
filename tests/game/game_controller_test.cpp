// The controller's start-up on a fresh and a stored profile, the screen-shape bands, the screens
// it opens when a screen asks for another, and the reset after a shot.
#include "game/game_controller.h"

#include <gtest/gtest.h>

#include "customisation/character_menu_ui_controller.h"
#include "customisation/football_menu_ui_controller.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "kick/camera_controller.h"
#include "platform/ui/canvas_scaler.h"
#include "screens/game_over_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/popup_ui_controller.h"
#include "screens/settings_menu_ui_controller.h"
#include "tests/screens/screen_test_support.h"

using namespace Code::Game;

namespace {

// Both runs share one directory. The inner block destroys the first game before the second is
// built, so the second one finds the profile the first one left behind.
TEST(GameControllerStartTest, ANewProfileOpensTheFirstCoachPopupAndALaterRunDoesNot) {
  TempDir dir;
  {
    GameSceneFixture game(dir.Path());
    EXPECT_TRUE(game.log.Contains("NewlyCreatedPlayer"));
    EXPECT_EQ(game.refs.Controller->PopupUIController->Context(),
              UI::EPopupContext::CHOOSE1STCOACH);
    EXPECT_FALSE(game.refs.Controller->PopupUIController->IsOpen())
        << "Open(0) ends in a later frame";
    // The popup and the main menu are checked only after a few frames, because even an opening
    // with no delay is not finished in the call that asks for it.
    game.RunFrames(3);
    EXPECT_TRUE(game.refs.Controller->PopupUIController->IsOpen());
    EXPECT_TRUE(game.refs.Controller->MainMenuUIController->IsOpen());
  }
  GameSceneFixture again(dir.Path());
  EXPECT_FALSE(again.log.Contains("NewlyCreatedPlayer"));
  again.RunFrames(3);
  // Three frames are the same wait that was enough for the popup above, so a popup that was going
  // to open would be open by now.
  EXPECT_FALSE(again.refs.Controller->PopupUIController->IsOpen());
  EXPECT_TRUE(again.refs.Controller->MainMenuUIController->IsOpen());
}

// Builds a whole new game for each shape, because the band is chosen once during start-up and the
// log must hold the lines of that start-up alone.
TEST(GameControllerStartTest, TheScreenShapePicksABand) {
  struct Case {
    float aspect;
    const char* band;  // nullptr: no band is logged
    const char* aspectText;
    float matchWeight;  // the scaler's width/height match after start-up (0.5 as authored)
  };
  // Each band is tried at its exact ratio and slightly below it, for example 9 / 16 = 0.5625 and
  // then 0.56. The last row, 0.45, is narrower than the lowest band accepts, so the scaler keeps
  // its authored 0.5.
  const Case cases[] = {{0.75f, "4:3", "0.75", 0},
                        {0.74f, "4:3", "0.74", 0},
                        {9.0f / 16, "9:16", "0.5625", 0.4f},
                        {0.56f, "9:16", "0.56", 0.4f},
                        {9.0f / 19.5f, "13:6", "0.461538", 0.4f},
                        {0.46f, "13:6", "0.46", 0.4f},
                        {0.45f, nullptr, "0.45", 0.5f}};
  for (const Case& c : cases) {
    TempDir dir;
    GameSceneFixture game(dir.Path(), c.aspect);
    int bands = 0;
    // All three labels are counted, not just the expected one, so a shape that fell into two bands
    // would give 2 and fail.
    for (const char* band : {"4:3", "9:16", "13:6"}) bands += game.log.Count(band);
    EXPECT_EQ(bands, c.band ? 1 : 0) << c.aspect;
    if (c.band) {
      EXPECT_TRUE(game.log.Contains(c.band)) << c.aspect;
    }
    EXPECT_TRUE(game.log.Contains(c.aspectText)) << c.aspect;
    ASSERT_NE(game.refs.Controller->scaler, nullptr);
    EXPECT_FLOAT_EQ(game.refs.Controller->scaler->MatchWidthOrHeight, c.matchWeight) << c.aspect;
  }
}

// The two runs add up to 4.9 s and 5.1 s, which puts the checks on either side of the five-second
// limit.
TEST(GameControllerStartTest, WithoutABackendLoginTheWaitEndsAfterFiveSeconds) {
  TempDir dir;
  GameSceneFixture game(dir.Path());
  const char* line = "BackendService: user authenticated: False";
  game.RunSeconds(4.9f);
  EXPECT_FALSE(game.log.Contains(line));
  game.RunSeconds(0.2f);
  EXPECT_TRUE(game.log.Contains(line));
}

// Member order matters here: the game is built from the directory's path and the controller
// reference is taken from the game, so each must be declared after the one it needs. Destruction
// runs the other way, and the directory outlives the game.
class GameControllerTest : public ::testing::Test {
 protected:
  TempDir dir;
  GameSceneFixture game{dir.Path()};
  GameController& controller = *game.refs.Controller;
};

TEST(GameControllerNavigationTest, AnAskedScreenOpensWithItsCameraMoveAndDelay) {
  using Base::BaseUIController;
  using Code::Game::Camera::ECameraType;
  TempDir dir;
  StoreProfile(dir.Path());  // a stored profile: no first-coach popup in the way
  GameSceneFixture game(dir.Path());
  game.RunFrames(2);
  GameController& c = *game.refs.Controller;
  // One click and what it must lead to. The rows form a chain: each one starts on the screen that
  // the row before left open, so a row cannot be moved or removed without mending its neighbours.
  struct Step {
    const char* button;  // clicked on `from`
    BaseUIController* from;
    BaseUIController* to;
    ECameraType view;  // of the camera rig after the click
    // A negative delay marks a step that only closes `from`; `to` was open underneath all along,
    // so no opening is awaited.
    float delay;       // s from the click until `to` starts opening
    bool fromStays;    // `from` stays open under `to`
  };
  const Step steps[] = {
      {"playerCard", c.MainMenuUIController, c.PlayercardMenuUIController, ECameraType::MAIN, 0,
       false},
      {"mainMenu", c.PlayercardMenuUIController, c.MainMenuUIController, ECameraType::MAIN, 0,
       false},
      {"football", c.MainMenuUIController, c.FootballMenuUIController, ECameraType::FOOTBALL, 1,
       false},
      {"clothingMenu", c.FootballMenuUIController, c.characterMenuUIController,
       ECameraType::CLOTHING, 1, false},
      {"Settings", c.characterMenuUIController, c.SettingsMenuUIController, ECameraType::CLOTHING,
       0, true},
      {"Close", c.SettingsMenuUIController, c.characterMenuUIController, ECameraType::CLOTHING, -1,
       true},
      {"mainMenu", c.characterMenuUIController, c.MainMenuUIController, ECameraType::MAIN, 1,
       false},
      {"clothing", c.MainMenuUIController, c.characterMenuUIController, ECameraType::CLOTHING, 1,
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.from->Name()) + " > " + step.button);
    // Waits until the last change of screens has settled. `to` must be closed first, or its
    // opening could not be observed; a closing step skips that condition because its `to` is
    // already open.
    ASSERT_GE(
        screen_test::RunUntil(
            game, [&] { return step.from->IsOpen() && (step.delay < 0 || !step.to->IsOpen()); }, 5),
        0);
    if (step.delay < 0) {  // closing the settings: the screen under it was never left
      ASSERT_TRUE(screen_test::Click(game, step.button));
      ASSERT_GE(screen_test::RunUntil(
                    game, [&] { return !step.from->IsOpen(); }, 3),
                0);
      EXPECT_TRUE(step.to->IsOpen());
      continue;
    }
    bool started = false;
    const int listener = step.to->OnStartOpeningScreen.AddListener([&] { started = true; });
    ASSERT_TRUE(screen_test::Click(game, step.button));
    // The view is checked before the wait for the screen, so the camera has to be switched by the
    // click itself, even where the screen follows a second later.
    EXPECT_EQ(Code::Game::Camera::CameraController::Instance().CurrentActiveCamera, step.view);
    const float waited = screen_test::RunUntil(
        game, [&] { return started; }, 3);
    // The listener writes to a local variable of this pass, so it is removed before the pass ends.
    step.to->OnStartOpeningScreen.RemoveListener(listener);
    EXPECT_NEAR(waited, step.delay, 0.05f);
    ASSERT_GE(screen_test::RunUntil(
                  game, [&] { return step.to->IsOpen(); }, 3),
              0);
    // Only the settings lie on top of the screen that opened them; the other screens replace it.
    EXPECT_EQ(step.from->IsOpen(), step.fromStays);
  }
}

// Sets up the state after a shot by hand, with the game-over screen open and the main menu closed,
// so that the reset has to reverse both.
TEST_F(GameControllerTest, ResetClosesGameOverAndOpensTheMainMenu) {
  controller.GameOverUIController->Open(0);
  controller.MainMenuUIController->Close(0);
  game.RunFrames(3);
  ASSERT_TRUE(controller.GameOverUIController->IsOpen());
  controller.Reset();
  game.RunFrames(3);
  EXPECT_FALSE(controller.GameOverUIController->IsOpen());
  EXPECT_TRUE(controller.MainMenuUIController->IsOpen());
}

}  // namespace

namespace {
// The profile is written before the game is built, because the switch is set from it at start-up.
// The block ends the store's life before the game opens the same directory.
TEST(GameControllerStartTest, TheHapticsSwitchFollowsTheProfile) {
  TempDir dir;
  {
    StoredSettings store(dir.Path());
    // Only the one setting is stored, so the profile must also load when its other fields are
    // absent.
    store.SetString("_playerData", R"({"Settings": {"HapticsOn": false}})");
  }
  GameSceneFixture game(dir.Path());
  EXPECT_FALSE(game.haptics->IsEnabled());
}
}  // namespace
