// The game-over screen's double-score offer on the real headless game with the local test ad
// network: greyed until the rewarded placement is ready and pressable in the frame the network
// says so; only a completed advert doubles the reward (skipped and failed ones leave it and the
// offer as they were); the doubled reward is paid once, whatever is pressed in the same frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kick/ball.h"
#include "platform/local/local_ad_network.h"
#include "platform/physics.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/rewarded_video_ad_button.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::GameController;
using Code::Game::Parabola::Ball;
using Code::Game::UI::RewardedVideoAdButton;
using namespace screen_test;

class DoubleScoreOfferTest : public ::testing::Test {
 protected:
  /// A stored profile one kick short of its offer, on a network in `mode` loading in `delay` s.
  void Start(ETestAdMode mode, float delay = 0.5f, int softCurrency = 0) {
    StoreProfile(dir.Path(), [&](Code::Game::PlayerData& data) {
      data.Settings.Shots = 1;
      data.Settings.ShotsTillNextDoubleScore = 2;
      data.Inventory.SoftCurrency = softCurrency;
    });
    game = std::make_unique<GameSceneFixture>(dir.Path(), 9.0f / 16.0f,
                                              [&](GameWorldOptions& options) {
                                                options.AdMode = mode;
                                                options.AdLoadDelay = delay;
                                              });
    game->RunFrames(2);
  }
  GameController& Game() { return Controller(*game); }
  Code::Game::GameModel& Model() { return screen_test::Model(*game); }
  RewardedVideoAdButton& Offer() { return *Game().GameOverUIController->Scorex2; }
  LocalAdNetwork& Network() { return game->world->Ads(); }
  int Soft() { return Model().PlayerData->Inventory.SoftCurrency; }

  /// Kicks, lets the shot end (through a goal when asked) and runs until the game-over screen is
  /// open with the offer on it.
  void PlayToOffer(bool goal = false) {
    ASSERT_TRUE(Click(*game, "perfectTapBtn"));
    ASSERT_GE(RunUntil(
                  *game, [&] { return Game().InGameUIController->IsOpen(); }, 5),
              0);
    if (goal) {
      Ball& ball = Ball::Instance();
      ASSERT_GE(RunUntil(
                    *game, [&] { return ball.transform().Position().z > 100; }, 20),
                0);
      stopZ = ball.transform().Position().z;
      GameObject& goalObject = game->scene->CreateObject("TestGoal");
      TriggerReport report;
      report.OtherObject = &goalObject;
      report.OtherLayer = game->scene->NameToLayer("Goal");
      Ball::Instance().OnTriggerEntry(report);
    }
    ASSERT_GE(RunUntil(
                  *game, [&] { return Game().GameOverUIController->IsOpen(); }, 60),
              0);
    ASSERT_TRUE(Offer().gameObject().ActiveSelf()) << "the second kick brings the offer";
  }
  /// A finger on the middle of the button named `name`.
  void Tap(std::string_view name) {
    ASSERT_TRUE(TapOn(*game, game->world->UI().FindButton(name))) << name;
  }
  /// Collects the reward and returns what it paid.
  int Collect() {
    const int before = Soft();
    EXPECT_TRUE(Click(*game, "retry"));
    return Soft() - before;
  }

  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
  float stopZ = 0;  // where a goal stopped the ball (m)
};

TEST_F(DoubleScoreOfferTest, GreyedUntilTheNetworkIsReadyThenPressableInThatVeryFrame) {
  Start(ETestAdMode::NORMAL, 30);
  PlayToOffer();
  ASSERT_FALSE(Network().IsReady("rewardedVideo")) << "the shot is over before the advert loads";
  Button& button = *Offer().GetButton();
  EXPECT_FALSE(button.Interactable);
  EXPECT_FLOAT_EQ(Offer().GetComponent<CanvasGroup>()->Alpha(), RewardedVideoAdButton::GreyedAlpha);
  EXPECT_FALSE(Click(*game, "Scorex2")) << "not pressable";

  ASSERT_GE(RunUntil(
                *game, [&] { return Network().IsReady("rewardedVideo"); }, 30),
            0);
  EXPECT_TRUE(button.Interactable) << "pressable in the frame the network is ready";
  EXPECT_FLOAT_EQ(Offer().GetComponent<CanvasGroup>()->Alpha(), 1);
}

TEST_F(DoubleScoreOfferTest, OnlyACompletedAdvertDoublesTheReward) {
  struct Case {
    const char* name;
    ETestAdMode mode;
    const char* endTap;  // how the player ends the advert; none when it ends by itself
    bool doubled;
  };
  const Case cases[] = {
      {"completed", ETestAdMode::NORMAL, "AdClose", true},
      {"skipped", ETestAdMode::NORMAL, "AdSkip", false},
      {"failed", ETestAdMode::FAIL, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.mode);
    PlayToOffer();
    Ball& ball = Ball::Instance();
    ball.lastCurrencyReward = 1500;
    ball.SetCurrencyMarkerText();
    ASSERT_GE(RunUntil(
                  *game, [&] { return Offer().GetButton()->Interactable; }, 5),
              0);

    Tap("Scorex2");
    EXPECT_EQ(ball.lastCurrencyReward, 1500) << "nothing is paid for pressing alone";
    if (c.endTap) {
      ASSERT_TRUE(Network().IsShowing());
      EXPECT_FALSE(Offer().GetButton()->Interactable) << "one advert at a time";
      const int before = Soft();
      Tap("retry");
      EXPECT_EQ(Soft(), before) << "the advert covers the game-over screen";
      if (std::string(c.endTap) == "AdClose") game->RunSeconds(5.1f);
      Tap(c.endTap);
    }
    EXPECT_FALSE(Network().IsShowing());
    EXPECT_EQ(ball.lastCurrencyReward, c.doubled ? 3000 : 1500);
    EXPECT_EQ(ball.RewardText(), c.doubled ? "+3000" : "+1500");
    EXPECT_EQ(Offer().gameObject().ActiveSelf(), !c.doubled)
        << "the offer hides once used, and stays for another try otherwise";
    if (!c.doubled) {
      EXPECT_GE(RunUntil(
                    *game, [&] { return Offer().GetButton()->Interactable; }, 2),
                0)
          << "pressable again once the next advert has loaded";
    }
    EXPECT_EQ(Collect(), c.doubled ? 3000 : 1500);
    game.reset();
  }
}

TEST_F(DoubleScoreOfferTest, CollectIsRefusedWhileTheAdvertDecidesAndOnceItHasPaid) {
  Start(ETestAdMode::NORMAL);
  PlayToOffer();
  Ball::Instance().lastCurrencyReward = 1500;
  ASSERT_GE(RunUntil(
                *game, [&] { return Offer().GetButton()->Interactable; }, 5),
            0);
  Tap("Scorex2");
  ASSERT_TRUE(Offer().IsShowingAdvert());
  // Straight to COLLECT's click, past the advert that covers it on the screen: its own guards.
  Button& collect = *Game().GameOverUIController->retry;
  int asks = 0;
  Game().GameOverUIController->OnRetryAsked.AddListener([&] { ++asks; });
  const int before = Soft();
  collect.Click();
  EXPECT_EQ(asks, 0) << "refused while the advert may still double the reward";
  EXPECT_EQ(Soft(), before);
  game->RunSeconds(5.1f);
  Tap("AdClose");
  ASSERT_FALSE(Offer().IsShowingAdvert());
  collect.Click();
  EXPECT_EQ(asks, 1);
  EXPECT_EQ(Soft() - before, 3000) << "the doubled reward";
  collect.Click();
  EXPECT_EQ(asks, 1) << "the payment and the next shot are asked for once per opening";
}

TEST_F(DoubleScoreOfferTest, CompletingAtOnceDoublesAShotAndAGoalPaysFourTimes) {
  for (const bool goal : {false, true}) {
    SCOPED_TRACE(goal ? "goal" : "no goal");
    Start(ETestAdMode::AT_ONCE, 0.5f, 100);
    PlayToOffer(goal);
    Ball& ball = Ball::Instance();
    // 500 coins per whole hundred of the raw distance, halves to the even hundred.
    const int base = 500 * static_cast<int>(std::nearbyint(stopZ / 100.0));
    if (!goal) {
      ball.lastCurrencyReward = 1500;  // a shot of about 300 m
      ball.SetCurrencyMarkerText();
    }
    const int before = ball.lastCurrencyReward;
    EXPECT_EQ(before, goal ? 2 * base : 1500);
    ASSERT_TRUE(Click(*game, "Scorex2"));
    EXPECT_EQ(ball.RewardText(), "+" + std::to_string(2 * before));
    EXPECT_FALSE(Offer().gameObject().ActiveSelf()) << "hidden at once";
    EXPECT_FALSE(Click(*game, "Scorex2")) << "a second press is impossible";
    EXPECT_EQ(Collect(), goal ? 4 * base : 3000);
    EXPECT_EQ(StoredProfile(*game)["Inventory"]["SoftCurrency"], Soft());
    game.reset();
  }
}

TEST_F(DoubleScoreOfferTest, PressesInTheSameFrameNeverPayOrDoubleTwice) {
  enum class EOrder { OFFER_THEN_COLLECT, COLLECT_THEN_OFFER, EVERYTHING_TWICE };
  struct Case {
    const char* name;
    ETestAdMode mode;
    EOrder order;
    int paid;  // for a reward of 1500
  };
  const Case cases[] = {
      {"offer then collect, advert shown", ETestAdMode::NORMAL, EOrder::OFFER_THEN_COLLECT, 3000},
      {"offer then collect, at once", ETestAdMode::AT_ONCE, EOrder::OFFER_THEN_COLLECT, 3000},
      {"collect then offer", ETestAdMode::AT_ONCE, EOrder::COLLECT_THEN_OFFER, 1500},
      {"everything twice", ETestAdMode::AT_ONCE, EOrder::EVERYTHING_TWICE, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.mode);
    PlayToOffer();
    Ball& ball = Ball::Instance();
    ball.lastCurrencyReward = 1500;
    ASSERT_GE(RunUntil(
                  *game, [&] { return Offer().GetButton()->Interactable; }, 5),
              0);
    const int before = Soft();
    switch (c.order) {
      case EOrder::OFFER_THEN_COLLECT:
        Click(*game, "Scorex2");
        Click(*game, "retry");
        break;
      case EOrder::COLLECT_THEN_OFFER:
        Click(*game, "retry");
        Click(*game, "Scorex2");
        break;
      case EOrder::EVERYTHING_TWICE:
        for (int i = 0; i < 2; ++i) {
          Click(*game, "Scorex2");
          Click(*game, "retry");
        }
        break;
    }
    if (Network().IsShowing()) {
      EXPECT_EQ(Soft(), before) << "nothing paid while the advert decides";
      game->RunSeconds(5.1f);
      Tap("AdClose");
      EXPECT_TRUE(Click(*game, "retry"));
    }
    game->RunSeconds(2);
    Click(*game, "retry");  // the screen has closed: no second payment
    EXPECT_EQ(Soft() - before, c.paid);
    EXPECT_EQ(ball.lastCurrencyReward, 0);
    game.reset();
  }
}

}  // namespace
