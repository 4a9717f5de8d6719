// The tap feedback popups in the running game: each message opens the coach card and gets its own
// copy, starting at the holder's origin; the copy swings in facing the player, rises to the end
// marker and fades over 5 s, independently of a second one, and is removed once invisible so popups
// never pile up.
#include "screens/ui_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "screens/coach_ui_controller.h"
#include "screens/timed_tap_popup.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::UI::timedTapPopup;
using Code::Game::UI::UIController;
using namespace screen_test;

class TapPopupTest : public ::testing::Test {
 protected:
  TapPopupTest() {
    StoreProfile(dir.Path());
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);
  }
  std::vector<timedTapPopup*> Live() {
    std::vector<timedTapPopup*> live;
    for (Transform* child : Popups().timedTapPopupHolder->transform().Children())
      if (auto* popup = child->gameObject().GetComponent<timedTapPopup>();
          popup && !child->gameObject().IsDestroyQueued())
        live.push_back(popup);
    return live;
  }
  UIController& Popups() { return UIController::Instance(); }
  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

TEST_F(TapPopupTest, TwoPopupsAnimateIndependentlyAndAreRemovedWhenFaded) {
  UIController& popups = Popups();
  const float startY = popups.timedTapPopupHolder->transform().Position().y;
  const float endY = popups.timedTapPopupEndPos->transform().Position().y;
  ASSERT_GT(endY, startY + 50) << "the end marker stands above the holder";

  popups.ShowPopup("Rocket!");
  game->RunSeconds(1);
  popups.ShowPopup("GOAL!!!");
  EXPECT_EQ(popups.Shown(), (std::vector<std::string>{"Rocket!", "GOAL!!!"}));
  ASSERT_EQ(Live().size(), 2u);
  timedTapPopup& first = *Live()[0];
  timedTapPopup& second = *Live()[1];
  EXPECT_EQ(first.text->GetText(), "Rocket!");
  EXPECT_EQ(second.text->GetText(), "GOAL!!!");
  EXPECT_EQ(second.yEndPos, endY);
  EXPECT_EQ(second.transform().LocalPosition(), Vector3::Zero()) << "each from the holder's origin";
  EXPECT_EQ(second.text->GetColor(), Color::White());
  game->RunFrames(1);
  EXPECT_TRUE(Controller(*game).CoachUIController->IsOpen()) << "the card opened with the words";

  // The first popup at 1.5 s: facing the player at the holder; the second at 0.5 s.
  game->RunSeconds(0.5f);
  EXPECT_NEAR(first.transform().Position().y, startY, 0.01f);
  EXPECT_NEAR(std::fabs(first.transform().LocalRotation().w), 1, 1e-3) << "swung in";
  EXPECT_EQ(first.text->Alpha(), 1);
  // At 3 s the first has risen to the marker and is fading; the second has just finished turning.
  game->RunSeconds(1.5f);
  EXPECT_NEAR(first.transform().Position().y, endY, 0.5f);
  EXPECT_LT(first.text->Alpha(), 1);
  EXPECT_GT(first.text->Alpha(), 0);
  EXPECT_LT(second.transform().Position().y, startY + 0.1f * (endY - startY));
  // After 5 s the first is gone; after 6 s both are.
  game->RunSeconds(2.1f);
  EXPECT_EQ(Live().size(), 1u);
  game->RunSeconds(1);
  EXPECT_EQ(Live().size(), 0u);
  EXPECT_EQ(popups.LivePopupCount(), 0);
}

// Mended fault: a full turn about the vertical axis showed the words mirrored half way round.
TEST_F(TapPopupTest, TheWordsFaceThePlayerThroughoutTheirAnimation) {
  Popups().ShowPopup("What a strike!");
  ASSERT_EQ(Live().size(), 1u);
  timedTapPopup& popup = *Live()[0];
  float leastFacing = 1;
  bool moved = false;
  for (int frame = 0; frame < 5 * 60; ++frame) {
    const Vector3 across = popup.transform().LocalRotation() * Vector3::Right();
    const Vector3 up = popup.transform().LocalRotation() * Vector3::Up();
    leastFacing = std::min(leastFacing, across.x);
    moved = moved || across.x < 0.9f;
    EXPECT_GT(up.y, 0.99f) << "upright, frame " << frame;
    game->RunFrames(1);
    if (Live().empty()) break;
  }
  EXPECT_TRUE(moved) << "it swings in";
  EXPECT_GT(leastFacing, 0.3f) << "never edge-on or mirrored: the text's x axis points right";
}

TEST_F(TapPopupTest, ALongSessionDoesNotPileThemUp) {
  for (int i = 0; i < 40; ++i) {
    Popups().ShowPopup("Nice one!");
    game->RunSeconds(1);
  }
  EXPECT_LE(Popups().LivePopupCount(), 6) << "at most the last five seconds' popups are alive";
  EXPECT_EQ(Popups().Shown().size(), 40u);
}

}  // namespace
