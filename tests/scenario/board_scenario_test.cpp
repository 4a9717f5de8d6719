// The game against the real server on loopback: the first shot of a new player is a record, the
// server ranks it among the players already on the board, the game-over card says where the player
// stands ("You are #N — see the board") and a tap on it opens the board with the player's row
// marked at that rank, on the all-time board and on this week's; the player's shirt name and flag
// are the row's.
#include <gtest/gtest.h>

#include "core/backend_service.h"
#include "kick/arrow_controller.h"
#include "kick/ball.h"
#include "kick/timed_tap_controller.h"
#include "screens/board_ui_controller.h"
#include "screens/game_over_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "tests/screens/screen_test_support.h"
#include "tests/server/server_support.h"

namespace {

using namespace screen_test;

class BoardScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server.Failure(), ""); }

  /// A player already on the board with `score` (power level 1's reach is 300).
  void Seed(const std::string& name, int score) {
    const std::optional<Session> player = LoginDevice(server.Url(), "seed-" + name);
    ASSERT_TRUE(player);
    const std::string path = "/v1/players/" + player->playerId;
    ASSERT_EQ(Call(server.Url(), "PUT", path + "/statistics",
                   Json{{"statistics", {{{"name", "top_distance"}, {"value", score}}}}}.dump(),
                   player->token)
                  .status,
              200);
    ASSERT_EQ(
        Call(server.Url(), "PUT", path + "/data",
             Json{{"data", {{"player_name", name}, {"country", "FIN"}}}}.dump(), player->token)
            .status,
        200);
    ASSERT_EQ(Call(server.Url(), "POST", "/v1/boards/distance/scores",
                   Json{{"score", score}}.dump(), player->token)
                  .status,
              200);
    seeded.push_back(score);
  }

  ServerProcess server;
  TempDir dir;
  std::vector<int> seeded;
};

TEST_F(BoardScenarioTest, ARecordShotShowsTheNewRankOnTheCardAndOnTheBoard) {
  for (const auto& [name, score] : std::vector<std::pair<const char*, int>>{
           {"Ana", 290}, {"Bo", 240}, {"Cy", 170}, {"Di", 110}, {"Ed", 60}, {"Fay", 20}})
    Seed(name, score);
  StoreProfile(dir.Path(), [](Code::Game::PlayerData& profile) {
    profile.Name = "Zo\xC3\xAB";
    profile.Country = Code::Game::ECountry::SWE;
    profile.Settings.TapHintDone = true;
  });
  GameSceneFixture game(dir.Path(), 9.0f / 16.0f, OnlineAs(server.Url(), "record-device"),
                        ERuntimePlatform::EDITOR);
  Code::Game::GameController& controller = Controller(game);
  ASSERT_GE(RunUntil(
                game, [] { return BackendService::Instance().IsAuthenticated(); }, 15),
            0);

  // The first shot: any distance is a record.
  const auto& tap = Code::Game::TimedTap::TimedTapController::Instance();
  const Button* tapArea = controller.MainMenuUIController->perfectTapBtn;
  ASSERT_GE(RunUntil(
                game,
                [&] {
                  return game.world->UI().CanReceivePointer(*tapArea) &&
                         tap.arrow->CurrentOverlappingColor() ==
                             Code::Game::TimedTap::ETapColor::RED;
                },
                5),
            0);
  ASSERT_TRUE(TapOn(game, tapArea));
  Code::Game::UI::GameOverUIController& over = *controller.GameOverUIController;
  ASSERT_GE(RunUntil(
                game, [&] { return over.IsOpen(); }, 90),
            0);
  const int distance = Model(game).PlayerData->Statistics.TopDistance;
  ASSERT_GT(distance, 0);
  int rank = 1;
  for (const int score : seeded) rank += score >= distance;  // an equal score got there first

  ASSERT_GE(RunUntil(
                game, [&] { return over.boardLink->gameObject().ActiveInHierarchy(); }, 15),
            0)
      << "the rank reaches the card";
  EXPECT_EQ(over.boardLinkText->GetText(),
            "You are #" + std::to_string(rank) + " \xE2\x80\x94 see the board");
  ASSERT_TRUE(TapWhenReady(game, over.boardLink));
  Code::Game::UI::BoardUIController& board = *controller.BoardUIController;
  for (const EBoardPeriod period : {EBoardPeriod::ALL_TIME, EBoardPeriod::THIS_WEEK}) {
    if (period == EBoardPeriod::THIS_WEEK) board.ShowTab(period);
    ASSERT_GE(RunUntil(
                  game, [&] { return board.RowsShown() == 7 && board.OwnRow() >= 0; }, 15),
              0)
        << "the fresh page with the player on it";
    const BoardRow& own = board.ShownRows()[static_cast<std::size_t>(board.OwnRow())];
    EXPECT_EQ(own.Rank, rank);
    EXPECT_EQ(own.Score, distance);
    EXPECT_EQ(own.Name, "Zo\xC3\xAB");
    EXPECT_EQ(own.Country, "SWE");
    EXPECT_EQ(board.ShownRows().front().Name, "Ana");
    EXPECT_EQ(board.StatusText(), "Updated just now");
  }
  // Closed once it has slid into place, the game-over card is there again.
  game.RunSeconds(Code::Game::UI::BoardUIController::SlideTime);
  ASSERT_TRUE(TapWhenReady(game, game.world->UI().FindButton("BoardClose")));
  ASSERT_TRUE(TapWhenReady(game, over.retry));
  EXPECT_FALSE(board.IsOpen());
}

}  // namespace
