// The loop's three screens in the running game: the double-score offer over a new profile's first
// two kicks, the game-over screen's 3 s wait after a goal, the pause from the in-game bar (on the
// parabola and after the first bounce) with its resume and its way back to the main menu, and the
// settings screen opened from the main menu, which pauses nothing.
#include <gtest/gtest.h>

#include "customisation/playercard.h"
#include "kick/arrow_controller.h"
#include "kick/ball.h"
#include "kick/goal.h"
#include "kick/parabola_controller.h"
#include "kick/shot_result_view.h"
#include "kick/timed_tap_controller.h"
#include "platform/physics.h"
#include "screens/coach_ui_controller.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/rewarded_video_ad_button.h"
#include "screens/settings_menu_ui_controller.h"
#include "screens/ui_controller.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::GameController;
using Code::Game::Parabola::Ball;
using namespace screen_test;

class LoopScreensTest : public ::testing::Test {
 protected:
  void Start(bool storedProfile = true) {
    if (storedProfile) StoreProfile(dir.Path());
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);
  }
  GameController& Game() { return Controller(*game); }
  Code::Game::GameModel& Model() { return screen_test::Model(*game); }
  Ball& TheBall() { return Ball::Instance(); }
  Code::Game::UI::ShotResultView& Result() {
    return *Game()
                .GameOverUIController->gameObject()
                .GetComponentInChildren<Code::Game::UI::ShotResultView>();
  }

  /// Taps to kick and runs until the ball has left the foot (the in-game bar opens).
  void KickAndLaunch() {
    // A failed ASSERT leaves only this helper, not the test that called it, so later failures in
    // the same test may merely follow from this one.
    ASSERT_TRUE(Click(*game, "perfectTapBtn"));
    ASSERT_GE(RunUntil(
                  *game, [&] { return Game().InGameUIController->IsOpen(); }, 5),
              0)
        << "the launch opens the bar";
  }
  /// Runs until the shot has ended and the game-over screen is open.
  void RunToGameOver() {
    // The 60 is a ceiling, not a wait: the run stops as soon as the screen is open. It has to
    // cover the flight, the roll and the extra wait after a goal.
    ASSERT_GE(RunUntil(
                  *game, [&] { return Game().GameOverUIController->IsOpen(); }, 60),
              0)
        << "the shot ends";
  }

  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

TEST_F(LoopScreensTest, ANewProfileIsOfferedTheDoubleScoreAfterItsSecondKick) {
  Start(false);
  ASSERT_TRUE(PickFirstCoach(*game));
  PlayerSettings& counters = Model().PlayerData->Settings;
  Code::Game::UI::RewardedVideoAdButton& offer = *Game().GameOverUIController->Scorex2;
  ASSERT_EQ(counters.Shots, 0);
  ASSERT_EQ(counters.ShotsTillNextDoubleScore, 2);

  KickAndLaunch();
  RunToGameOver();
  EXPECT_FALSE(offer.gameObject().ActiveSelf()) << "no offer after the first kick";
  EXPECT_EQ(counters.Shots, 1);
  ASSERT_TRUE(Click(*game, "retry"));
  ASSERT_GE(RunUntil(
                *game, [&] { return Game().MainMenuUIController->IsOpen(); }, 2),
            0);
  EXPECT_EQ(StoredProfile(*game)["Settings"]["Shots"], 1) << "the collect saved the kick count";

  KickAndLaunch();
  RunToGameOver();
  EXPECT_TRUE(offer.gameObject().ActiveSelf()) << "the offer after the second kick";
  EXPECT_TRUE(offer.GetButton()->Interactable) << "the test network has its advert loaded";
  EXPECT_EQ(counters.Shots, 0);
  EXPECT_GE(counters.ShotsTillNextDoubleScore, 2);
  EXPECT_LE(counters.ShotsTillNextDoubleScore, 4);
  EXPECT_EQ(StoredProfile(*game)["Settings"]["Shots"], 1)
      << "the opening does not save the counters";
  ASSERT_TRUE(Click(*game, "retry"));
  EXPECT_EQ(StoredProfile(*game)["Settings"]["Shots"], 0) << "the next save takes them along";
}

TEST_F(LoopScreensTest, AGoalHoldsTheGameOverScreenBackThreeSeconds) {
  for (const bool goal : {false, true}) {
    SCOPED_TRACE(goal ? "goal" : "no goal");
    Start();
    double stopped = -1, barClosing = -1, gameOverOpening = -1;
    Game().InGameUIController->OnStartClosingScreen.AddListener(
        [&] { barClosing = game->scene->Time().Time; });
    Game().GameOverUIController->OnStartOpeningScreen.AddListener(
        [&] { gameOverOpening = game->scene->Time().Time; });
    KickAndLaunch();
    if (goal) {
      game->RunSeconds(1);
      GameObject& goalObject = game->scene->CreateObject("TestGoal");
      TriggerReport report;
      report.OtherObject = &goalObject;
      report.OtherLayer = game->scene->NameToLayer("Goal");
      TheBall().OnTriggerEntry(report);
    } else {
      ASSERT_GE(RunUntil(
                    *game, [&] { return TheBall().grounded; }, 60),
                0);
    }
    stopped = game->scene->Time().Time;
    RunToGameOver();
    const double delay = goal ? 3.0 : 0.0;
    EXPECT_NEAR(gameOverOpening - stopped, delay, 0.05);
    EXPECT_NEAR(barClosing - stopped, delay, 0.05);
    const auto* result = Game()
                             .GameOverUIController->gameObject()
                             .GetComponentInChildren<Code::Game::UI::ShotResultView>();
    ASSERT_NE(result, nullptr);
    if (goal) {
      EXPECT_EQ(result->title->GetText(), "GOAL!");
    }
    EXPECT_EQ(result->reward->GetText(), "+" + std::to_string(TheBall().lastCurrencyReward));
    if (goal) {
      EXPECT_EQ(Code::Game::UI::UIController::Instance().Shown().back(), "GOAL!!!");
    }
    game.reset();
  }
}

// The result card says how the shot went: a missed tap as early or late by the side the arrow was
// on, a record as NEW BEST, and the reward's parts.
TEST_F(LoopScreensTest, TheResultCardSaysHowTheShotWent) {
  struct Case {
    const char* zone;  // the tap bar's zone the arrow is over at the tap
    double tapAt;      // game time of the tap: early in the sweep's first half, late after
    float z;           // where the shot ends
    bool goal, offer;
    const char *title, *caption, *parts, *popup;
  };
  const Case cases[] = {
      {"Red", 0.2, 250, false, false, "NICE SHOT!", "NEW BEST!", "1000 for distance", nullptr},
      {"Yellow", 0.2, 120, false, false, "TOO EARLY", "NEW BEST!", "500 for distance",
       "Too early..."},
      {"Yellow", 0.8, 120, false, true, "TOO LATE", "NEW BEST!",
       "500 for distance \u00B7 \u00D72 advert", "Too late..."},
      {"Orange", 0.2, 250, true, false, "GOAL!", "NEW BEST!",
       "1000 for distance \u00B7 \u00D72 goal \u00B7 +2 gems", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    game.reset();
    Start();
    game->RunSeconds(static_cast<float>(c.tapAt - game->scene->Time().Time));
    auto& tap = Code::Game::TimedTap::TimedTapController::Instance();
    GameObject& zone = game->scene->CreateObject("Zone");
    zone.SetTag(c.zone);
    TriggerReport entered;
    entered.OtherObject = &zone;
    tap.arrow->OnTriggerEntry(entered);
    ASSERT_TRUE(Click(*game, "perfectTapBtn"));
    if (c.popup) {
      EXPECT_EQ(Code::Game::UI::UIController::Instance().Shown().back(), c.popup);
    }

    TheBall().transform().SetPosition({0, 0.11f, c.z});
    if (c.goal) {
      GameObject& goalObject = game->scene->CreateObject("TestGoal");
      goalObject.AddComponent<Code::Game::Goal>().SetHasSpecialCurrency(true);
      TriggerReport report;
      report.OtherObject = &goalObject;
      report.OtherLayer = game->scene->NameToLayer("Goal");
      TheBall().OnTriggerEntry(report);
    } else {
      TheBall().StopBallMovement();
    }
    // The result is written as the game-over screen starts opening (3 s after a goal).
    game->RunSeconds(c.goal ? 3.1f : 0.05f);
    if (c.offer) TheBall().DoubleReward();  // as the watched advert does
    EXPECT_EQ(Result().title->GetText(), c.title);
    EXPECT_EQ(Result().distanceCaption->GetText(), c.caption);
    EXPECT_EQ(Result().rewardParts->GetText(), c.parts);
  }
  // Below the record the caption stays DISTANCE.
  Game().Reset();
  game->RunFrames(1);
  TheBall().FollowParabola();
  TheBall().transform().SetPosition({0, 0.11f, 100});
  TheBall().StopBallMovement();
  game->RunFrames(2);
  EXPECT_EQ(Result().distanceCaption->GetText(), "DISTANCE");
}

TEST_F(LoopScreensTest, APauseFreezesTheBallAndClosingResumesItWithItsVelocity) {
  enum class EWhen { ON_THE_PARABOLA, AFTER_THE_FIRST_BOUNCE };
  for (const EWhen when : {EWhen::ON_THE_PARABOLA, EWhen::AFTER_THE_FIRST_BOUNCE}) {
    const bool onPath = when == EWhen::ON_THE_PARABOLA;
    SCOPED_TRACE(onPath ? "on the parabola" : "after the first bounce");
    Start();
    KickAndLaunch();
    Ball& ball = TheBall();
    Code::Game::Parabola::ParabolaController& path = *ball.Path;
    if (onPath) {
      game->RunSeconds(0.5f);
    } else {
      ASSERT_GE(RunUntil(*game, [&] { return ball.HadFirstBounce(); }), 0);
      game->RunSeconds(0.4f);
    }
    ASSERT_EQ(path.Animation, onPath);
    const Vector3 velocity = ball.rb->Velocity();
    if (!onPath) {
      ASSERT_GT(velocity.Length(), 1) << "rolling on";
    }

    ASSERT_TRUE(Click(*game, "Settings")) << "the in-game bar's pause button";
    auto& settings = *Game().SettingsMenuUIController;
    EXPECT_TRUE(ball.paused);
    EXPECT_TRUE(ball.rb->IsKinematic());
    EXPECT_FALSE(ball.rb->UseGravity());
    EXPECT_FALSE(path.Animation);
    EXPECT_EQ(ball.VelocityWhenPaused(), velocity);
    EXPECT_TRUE(settings.PausedGame);
    EXPECT_TRUE(settings.backToMain->gameObject().ActiveSelf());

    const Vector3 frozen = ball.transform().Position();
    game->RunSeconds(4);  // past the moment the kick hands the ball to physics (3 s after launch)
    EXPECT_EQ(ball.transform().Position(), frozen) << "frozen while paused";
    EXPECT_TRUE(ball.rb->IsKinematic());

    double pressed = game->scene->Time().Time, resumed = -1;
    Vector3 velocityAtResume;
    settings.OnFinishedClosingScreen.AddListener([&] {
      resumed = game->scene->Time().Time;
      velocityAtResume = ball.rb->Velocity();
    });
    ASSERT_TRUE(Click(*game, "Close"));
    game->RunSeconds(1.4f);
    EXPECT_TRUE(ball.paused) << "still frozen while the popup slides away";
    ASSERT_GE(RunUntil(
                  *game, [&] { return resumed >= 0; }, 1),
              0);
    EXPECT_NEAR(resumed - pressed, 1.5, 0.05);
    EXPECT_EQ(velocityAtResume, velocity) << "the stored velocity is given back";
    EXPECT_FALSE(ball.paused);
    EXPECT_FALSE(ball.rb->IsKinematic());
    EXPECT_TRUE(ball.rb->UseGravity());
    EXPECT_EQ(path.Animation, onPath)
        << "the parabola carries on only if it was still being followed";
    EXPECT_FALSE(settings.PausedGame);
    EXPECT_FALSE(settings.backToMain->gameObject().ActiveSelf());
    const float zAtResume = ball.transform().Position().z;
    game->RunSeconds(0.3f);
    EXPECT_GT(ball.transform().Position().z, zAtResume) << "the ball moves on down the road";
    EXPECT_LT(ball.transform().Position().z - zAtResume, 60) << "and does not jump";
    game.reset();
  }
}

TEST_F(LoopScreensTest, BackToTheMainMenuAbandonsThePausedShot) {
  Start();
  KickAndLaunch();
  game->RunSeconds(1);
  const int coinsBefore = Model().PlayerData->Inventory.SoftCurrency;
  ASSERT_TRUE(Click(*game, "Settings"));
  game->RunSeconds(2.5f);  // the kick's hand-over to physics falls inside the pause
  ASSERT_TRUE(Click(*game, "backToMain"));
  ASSERT_GE(RunUntil(
                *game, [&] { return Game().MainMenuUIController->IsOpen(); }, 1),
            0)
      << "at once";
  game->RunSeconds(2);
  Ball& ball = TheBall();
  EXPECT_FALSE(Game().InGameUIController->IsOpen()) << "the abandoned shot's bar is gone";
  EXPECT_FALSE(Game().CoachUIController->IsOpen());
  EXPECT_FALSE(Game().SettingsMenuUIController->PausedGame);
  EXPECT_FALSE(ball.paused);
  EXPECT_TRUE(ball.rb->IsKinematic()) << "no resume after going back";
  EXPECT_LT(ball.transform().Position().z, 1) << "the ball waits at the kick spot";
  EXPECT_EQ(Model().PlayerData->Inventory.SoftCurrency, coinsBefore);
  EXPECT_TRUE(Click(*game, "perfectTapBtn")) << "the next shot can start";
}

TEST_F(LoopScreensTest, AMainMenuClosingClearsThePauseWhateverOpensNext) {
  Start();
  KickAndLaunch();
  ASSERT_TRUE(Click(*game, "Settings"));
  game->RunSeconds(1.5f);
  ASSERT_TRUE(Click(*game, "backToMain"));
  game->RunSeconds(0.5f);
  // Opened again inside the 1.5 s closing (its backdrop still covers the gear, so by code, as the
  // gear's listener does), then closed with CONTINUE: nothing is resumed.
  auto& settings = *Game().SettingsMenuUIController;
  // Opening restarts the popup's navigation, so the closing begun by backToMain does not reach its
  // finish. The pause must therefore be cleared without relying on that finish, or the second
  // closing would resume a shot that was given up.
  settings.Open(0);
  // Gives the popup time to open fully, so that its Close button takes the press.
  game->RunSeconds(1.5f);
  ASSERT_TRUE(Click(*game, "Close"));
  game->RunSeconds(2);
  Ball& ball = TheBall();
  EXPECT_FALSE(settings.PausedGame);
  EXPECT_FALSE(ball.paused);
  EXPECT_TRUE(ball.rb->IsKinematic()) << "the reset ball stays put";
  EXPECT_LT(ball.transform().Position().z, 1) << "the ball waits at the kick spot";
}

TEST_F(LoopScreensTest, SettingsFromTheMainMenuPauseNothing) {
  Start();
  Ball& ball = TheBall();
  const Vector3 rest = ball.transform().Position();
  // Opened right after start-up, while the start-up's own 1.5 s closing of the popup still runs.
  ASSERT_TRUE(Click(*game, "Settings")) << "the main menu's settings button";
  auto& settings = *Game().SettingsMenuUIController;
  // Two seconds outlast the start-up closing. Had opening the popup not cancelled it, its end
  // would hide the popup and the Close press below would fail.
  game->RunSeconds(2);
  EXPECT_TRUE(settings.IsOpen());
  EXPECT_TRUE(Game().MainMenuUIController->IsOpen()) << "the main menu stays open beneath";
  EXPECT_FALSE(settings.PausedGame);
  // The way back to the main menu is offered only when a shot was paused; here there is none to
  // give up.
  EXPECT_FALSE(settings.backToMain->gameObject().ActiveSelf());
  EXPECT_FALSE(ball.paused);
  ASSERT_TRUE(Click(*game, "Close")) << "still up and taking taps";
  game->RunSeconds(2);
  EXPECT_FALSE(settings.IsOpen());
  EXPECT_TRUE(ball.rb->IsKinematic()) << "closing touches no ball";
  EXPECT_EQ(ball.transform().Position(), rest);
}

// Mended fault: a long name on the main menu's card ran under the flag beside it.
TEST_F(LoopScreensTest, TheLongestNamesOnTheMainMenuCardStayClearOfTheFlag) {
  for (const char* name : {"Maximilian O", "Wolfgang Wim", "MMMMMMMMMMMM"}) {
    StoreProfile(dir.Path(), [&](Code::Game::PlayerData& d) { d.Name = name; });
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);
    Text& label = *Controller(*game).mainMenuCard->PlayerName;
    ASSERT_EQ(label.GetText(), name);
    const UIRect box = label.GetComponent<RectTransform>()->ScreenRect();
    const UIRect flag = label.transform()
                            .Parent()
                            ->Find("FlagBorder")
                            ->gameObject()
                            .GetComponent<RectTransform>()
                            ->ScreenRect();
    // Left-aligned: the drawn name starts at its box's left edge.
    const float scale = box.Width / label.GetComponent<RectTransform>()->SizeDelta().x;
    const float drawn = label.PreferredWidth() * label.EffectiveFontSize() / label.FontSize * scale;
    EXPECT_LT(box.X + drawn, flag.X) << name << " runs under the flag";
    EXPECT_LE(box.X + box.Width, flag.X) << "the name's box overlaps the flag";
    game.reset();
  }
}

// Mended fault: the result card wrote "+1,000" beside the road's "+1000" coin marker.
TEST_F(LoopScreensTest, TheResultCardWritesTheRewardAsTheCoinMarkerDoes) {
  Start();
  KickAndLaunch();
  RunToGameOver();
  auto* result = Game()
                     .GameOverUIController->gameObject()
                     .GetComponentInChildren<Code::Game::UI::ShotResultView>();
  ASSERT_NE(result, nullptr);
  TheBall().lastCurrencyReward = 12000;  // as a long shot doubled by the offer
  // The reward was set directly on the ball, so the marker and the card are each told to rewrite
  // their text before the two are compared.
  TheBall().SetCurrencyMarkerText();
  result->Refresh();
  // Five digits are enough for a thousands separator to show, so the literal fails if either text
  // uses one.
  EXPECT_EQ(result->reward->GetText(), "+12000");
  EXPECT_EQ(result->reward->GetText(), TheBall().CurrencyRewardMarkerText->GetText());
}

}  // namespace
