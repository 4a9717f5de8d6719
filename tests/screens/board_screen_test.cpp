// The board screen on the device alone: the page kept from the last read shows in the frame the
// board opens, with its age, the player's row marked and scrolled into view; a game server that
// cannot be reached leaves it there and says the game is offline; a week's page of a week that has
// ended is not shown as this week's; without a game server the screen says boards need the online
// game. At every phone width the kept rows lie whole on the screen. The words for ages and the
// week's end are checked on their own.
#include <gtest/gtest.h>

#include <chrono>

#include "app/layout_report.h"
#include "platform/leaderboard.h"
#include "screens/board_ui_controller.h"
#include "tests/screens/screen_test_support.h"
#include "tests/server/server_support.h"
#include "tests/support/board_pages.h"
#include "tests/support/layout_checks.h"

namespace {

using namespace screen_test;
using Code::Game::UI::BoardUIController;

TEST(BoardWordsTest, AgesAndTheWeeksEndReadAsAPlayerSaysThem) {
  const struct {
    std::int64_t seconds;
    const char* updated;
    const char* endsIn;
  } cases[] = {
      {0, "Updated just now", "Ends in under a minute"},
      {59, "Updated just now", "Ends in under a minute"},
      {60, "Updated 1 minute ago", "Ends in 1 min"},
      {5 * 60 + 59, "Updated 5 minutes ago", "Ends in 5 min"},
      {3600, "Updated 1 hour ago", "Ends in 1 h 0 min"},
      {23 * 3600 + 12 * 60, "Updated 23 hours ago", "Ends in 23 h 12 min"},
      {29 * 3600, "Updated 29 hours ago", "Ends in 1 day 5 h"},
      {3 * 86400 + 7200, "Updated 3 days ago", "Ends in 3 days"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BoardUIController::UpdatedText(c.seconds), c.updated) << c.seconds;
    EXPECT_EQ(BoardUIController::EndsInText(c.seconds), c.endsIn) << c.seconds;
  }
  constexpr std::int64_t Monday = 1799020800;  // 2027-01-04 00:00 UTC
  EXPECT_EQ(BoardUIController::WeekEndAfter(Monday), Monday + 7 * 86400);
  EXPECT_EQ(BoardUIController::WeekEndAfter(Monday - 1), Monday) << "a Sunday's last second";
  EXPECT_EQ(BoardUIController::WeekEndAfter(Monday + 3 * 86400 + 5), Monday + 7 * 86400);
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

/// Keeps `page` in `folder`'s store as the leaderboard keeps the last page read, `age` s old.
void KeepPage(const std::filesystem::path& folder, const BoardPage& page, std::int64_t age) {
  StoredSettings store(folder);
  store.SetString(Leaderboard::OnlineKeyFor(Leaderboard::DistanceBoard, page.Period),
                  Json{{"fetched_at", Now() - age}, {"page", Json::parse(page.ToJson())}}.dump());
}

struct Phone {
  const char* name;
  int width, height;  // CSS pixels
};
constexpr Phone Phones[] = {
    {"360x640", 360, 640}, {"390x844", 390, 844}, {"430x932", 430, 932}, {"768x1024", 768, 1024}};

class BoardOfflineTest : public ::testing::TestWithParam<Phone> {
 protected:
  void SetUp() override {
    StoreProfile(dir.Path(),
                 [](Code::Game::PlayerData& profile) { profile.Settings.TapHintDone = true; });
    // A kept page of each table: this week's from a week that has ended.
    KeepPage(dir.Path(), SampleBoardPage(EBoardPeriod::ALL_TIME, 0), 5 * 60 + 10);
    KeepPage(dir.Path(), SampleBoardPage(EBoardPeriod::THIS_WEEK, Now() - 3600), 8 * 86400);
    // A game server no one answers at: the login fails at once and the game plays offline.
    game = std::make_unique<GameSceneFixture>(
        dir.Path(), static_cast<float>(GetParam().width) / GetParam().height,
        OnlineAs("http://127.0.0.1:9", "offline-device"), ERuntimePlatform::EDITOR);
    game->RunSeconds(1.5f);
  }
  BoardUIController& Board() { return *Controller(*game).BoardUIController; }

  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

TEST_P(BoardOfflineTest, TheKeptBoardShowsAtOnceWithItsAgeWholeOnTheScreen) {
  ASSERT_TRUE(Click(*game, "board"));
  game->RunFrames(1);  // the opening sequence starts the frame after the tap
  EXPECT_EQ(Board().RowsShown(), 61) << "filled in the frame it opens";
  EXPECT_EQ(Board().OwnRow(), 55) << "the player's row marked";
  game->RunSeconds(1);
  EXPECT_EQ(Board().StatusText(), "Offline \xC2\xB7 Updated 5 minutes ago");
  EXPECT_EQ(Board().MessageText(), "");
  EXPECT_GT(Board().ScrollPosition(), 0.9f) << "scrolled down to the player's row";
  const Json layout = ReportLayout(*game->scene);
  const Json* own = FindNode(layout, "BoardRow55 Name");
  ASSERT_TRUE(own);
  EXPECT_FALSE(own->value("hidden", false)) << "the player's row in view";
  for (const std::string& fault :
       LayoutFaults(layout, {"BoardClose", "BoardAllTime", "BoardThisWeek", "BoardTitle",
                             "BoardStatus", "BoardRow55 Rank", "BoardRow55 Score"}))
    ADD_FAILURE() << fault;

  // Last week's page is not this week's board.
  ASSERT_TRUE(Click(*game, "BoardThisWeek"));
  game->RunFrames(2);
  EXPECT_EQ(Board().RowsShown(), 0);
  EXPECT_EQ(Board().MessageText(), "You're offline.\nThe board shows once you're back online.");
  EXPECT_EQ(Board().SubtitleText().rfind("Ends in ", 0), 0u) << Board().SubtitleText();
}

INSTANTIATE_TEST_SUITE_P(Phones, BoardOfflineTest, ::testing::ValuesIn(Phones),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
