// The boards in storage, on SQLite and PostgreSQL: ranks and neighbourhoods on a small seeded
// board, ties ranked by who got there first, the all-time and weekly boards of one score, the
// names and flags a row shows, weekly boards removed once their keeping ends, ranks that stay
// exact while many players score at once, and a database from before the rank counts migrated to
// the same ranks. The weeks themselves (Monday 00:00 UTC, ISO names) are
// checked without a database.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "server/board_week.h"
#include "tests/server/storage_fixture.h"

namespace {

using Server::BoardRow;
using Server::WeekNamed;
using Server::WeekOf;

constexpr std::int64_t Monday2027W01 = 1799020800;  // 2027-01-04 00:00:00 UTC

TEST(BoardWeekTest, WeeksRunFromMondayMidnightUtcAndTakeTheirIsoNames) {
  const struct {
    std::int64_t at;
    const char* week;
    std::int64_t startsAt;
  } cases[] = {
      {Monday2027W01, "2027-W01", Monday2027W01},
      {Monday2027W01 - 1, "2026-W53", Monday2027W01 - 7 * 86400},  // Sunday 23:59:59
      {Monday2027W01 + 7 * 86400 - 1, "2027-W01", Monday2027W01},
      {1609632000, "2020-W53", 1609113600},  // Sunday 2021-01-03: the year before's last week
      {1735516800, "2025-W01", 1735516800},  // Monday 2024-12-30 begins the next year's first
      {0, "1970-W01", -3 * 86400},           // a Thursday: its week began on the Monday before
  };
  for (const auto& c : cases) {
    const Server::BoardWeek week = WeekOf(c.at);
    EXPECT_EQ(week.Id, c.week) << c.at;
    EXPECT_EQ(week.StartsAt, c.startsAt) << c.at;
    EXPECT_EQ(week.EndsAt, c.startsAt + Server::WeekSeconds) << c.at;
    const std::optional<Server::BoardWeek> named = WeekNamed(c.week);
    ASSERT_TRUE(named) << c.week;
    EXPECT_EQ(named->StartsAt, c.startsAt) << c.week;
  }
  for (const char* notAWeek : {"2027-W53", "2027-W00", "2027-W1", "2027W01", "2027-w01",
                               "2027-W01x", "20a7-W01", "2027-W+1", ""})
    EXPECT_FALSE(WeekNamed(notAWeek)) << notAWeek;
}

class BoardStorageTest : public StorageTest {
 protected:
  /// Makes the player's account (its identifier is its name) once.
  void Player(const std::string& id) {
    if (!made.insert(id).second) return;
    Server::DeviceLogin login;
    login.Title = "LS7Q2";
    login.Kind = "custom";
    login.DeviceId = login.NewPlayerId = id;
    login.Now = 1;
    storage->LoginDevice(login);
  }
  Server::ScoreResult Score(const std::string& id, std::int64_t score, std::int64_t at,
                            bool review = false) {
    Player(id);
    return storage->SubmitScore("distance", id, score, at,
                                [review](std::optional<std::int64_t>) { return review; });
  }
  static std::vector<std::string> Ids(const std::vector<BoardRow>& rows) {
    std::vector<std::string> ids;
    for (const BoardRow& row : rows) ids.push_back(row.PlayerId + "#" + std::to_string(row.Rank));
    return ids;
  }
  std::set<std::string> made;
};

TEST_P(BoardStorageTest, ATopAndThePlayersNeighbourhoodWithTiesRankedByWhoGotThereFirst) {
  // Ten players; b, c and d share 500, reached in the order d, b, c.
  const std::int64_t t = Monday2027W01 + 3600;
  for (const auto& [id, score, at] :
       std::vector<std::tuple<const char*, int, std::int64_t>>{{"a", 900, t},
                                                               {"b", 500, t + 20},
                                                               {"c", 500, t + 30},
                                                               {"d", 500, t + 10},
                                                               {"e", 450, t},
                                                               {"f", 300, t},
                                                               {"g", 200, t},
                                                               {"h", 120, t},
                                                               {"i", 100, t},
                                                               {"j", 50, t}})
    Score(id, score, at);
  // A lower score later keeps the best and the time it was reached.
  EXPECT_EQ(Score("d", 400, t + 99).Best, 500);
  EXPECT_EQ(Score("d", 500, t + 99).Rank, 2) << "an equal score later does not give up the place";

  const struct {
    const char* player;
    int top, around;
    int ownRank;
    std::vector<std::string> around_;
  } cases[] = {
      {"c", 3, 2, 4, {"c#4", "e#5", "f#6"}},  // the rows above it are in the top already
      {"g", 3, 2, 7, {"e#5", "f#6", "g#7", "h#8", "i#9"}},
      {"j", 3, 2, 10, {"h#8", "i#9", "j#10"}},  // the last row: nothing below
      {"b", 3, 2, 3, {}},                       // in the top: no neighbourhood
      {"f", 5, 0, 6, {"f#6"}},                  // no neighbours asked: the player's row alone
      {"i", 3, 25, 9, {"c#4", "e#5", "f#6", "g#7", "h#8", "i#9", "j#10"}},
  };
  for (const auto& c : cases) {
    const Server::BoardPage page = storage->ReadBoard("distance", c.top, c.around, c.player);
    ASSERT_TRUE(page.Own) << c.player;
    EXPECT_EQ(page.Own->Rank, c.ownRank) << c.player;
    EXPECT_EQ(Ids(page.Around), c.around_) << c.player;
  }
  const Server::BoardPage page = storage->ReadBoard("distance", 5, 2, "nobody");
  EXPECT_EQ(Ids(page.Top), (std::vector<std::string>{"a#1", "d#2", "b#3", "c#4", "e#5"}));
  EXPECT_FALSE(page.Own) << "a player without a score has no row";
  EXPECT_TRUE(page.Around.empty());
  EXPECT_FALSE(storage->ReadBoard("distance", 5, 2).Own) << "nor does an anonymous read";

  // A better score moves the player up at once: the rank the score answers is the board's.
  const Server::ScoreResult jumped = Score("j", 600, t + 500);
  EXPECT_EQ(jumped.Rank, 2);
  EXPECT_EQ(storage->ReadBoard("distance", 1, 0, "j").Own->Rank, 2);
  EXPECT_EQ(storage->ReadBoard("distance", 1, 0, "c").Own->Rank, 5);
}

TEST_P(BoardStorageTest, AScoreCountsOnTheAllTimeBoardAndOnTheBoardOfItsWeek) {
  const std::int64_t sunday = Monday2027W01 - 1, monday = Monday2027W01;
  Score("a", 700, sunday);
  Score("b", 300, sunday);
  const Server::ScoreResult mondayScore = Score("b", 400, monday);
  EXPECT_EQ(mondayScore.Rank, 2);
  EXPECT_EQ(mondayScore.WeekRank, 1) << "alone on the new week's board";
  EXPECT_EQ(mondayScore.WeekBest, 400);
  // Below the all-time best but the week's first: it counts for the week only.
  const Server::ScoreResult weekOnly = Score("a", 100, monday + 60);
  EXPECT_EQ(weekOnly.Best, 700);
  EXPECT_EQ(weekOnly.WeekBest, 100);
  EXPECT_EQ(weekOnly.WeekRank, 2);

  const auto top = [&](const std::string& board) {
    return Ids(storage->ReadBoard(board, 10, 0).Top);
  };
  EXPECT_EQ(top("distance"), (std::vector<std::string>{"a#1", "b#2"}));
  EXPECT_EQ(top("distance:2026-W53"), (std::vector<std::string>{"a#1", "b#2"}));
  EXPECT_EQ(top("distance:2027-W01"), (std::vector<std::string>{"b#1", "a#2"}));
  EXPECT_EQ(storage->ReadBoard("distance:2026-W53", 10, 0).Top[1].Score, 300)
      << "last week keeps last week's best";
}

TEST_P(BoardStorageTest, RowsShowTheShirtNameCutToItsLimitOrPlayerAndTheFlag) {
  const struct {
    const char* player;
    std::map<std::string, std::string> data;
    const char* name;
    const char* country;
  } cases[] = {
      {"a", {{"player_name", "Zo\xC3\xAB"}, {"country", "SWE"}}, "Zo\xC3\xAB", "SWE"},
      {"b",
       {{"player_name",
         "\xC3\x85"
         "bcdefghijklmnop"}},
       "\xC3\x85"
       "bcdefghijkl",
       ""},
      {"c", {{"player_name", "Bad;name"}, {"country", "nl"}}, "Player", ""},
      {"d", {{"player_name", "   "}}, "Player", ""},
      {"e", {}, "Player", ""},
  };
  std::int64_t score = 1000;
  for (const auto& c : cases) {
    Player(c.player);
    storage->PutUserData(c.player, c.data, 1);  // stored as an older server may have kept it
    Score(c.player, --score, Monday2027W01);
  }
  const std::vector<BoardRow> top = storage->ReadBoard("distance", 10, 0).Top;
  ASSERT_EQ(top.size(), std::size(cases));
  for (std::size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(top[i].Name, cases[i].name) << cases[i].player;
    EXPECT_EQ(top[i].Country, cases[i].country) << cases[i].player;
  }
  // A new name shows at the next read.
  storage->PutUserData("e", {{"player_name", "Eve"}}, 2);
  EXPECT_EQ(storage->ReadBoard("distance", 10, 0, "e").Own->Name, "Eve");
}

TEST_P(BoardStorageTest, WeeklyBoardsGoOnceTheirKeepingEndsAndTheAllTimeBoardStays) {
  for (int week = 0; week < 3; ++week)
    for (const char* p : {"a", "b"})
      Score(p, 100 + week, Monday2027W01 + week * Server::WeekSeconds + 5);
  // At the end of the second week its board and the first's go; the third's stays.
  EXPECT_EQ(storage->RemoveWeeklyBoards(Monday2027W01 + 2 * Server::WeekSeconds), 2);
  EXPECT_TRUE(storage->ReadBoard("distance:2027-W01", 10, 0).Top.empty());
  EXPECT_TRUE(storage->ReadBoard("distance:2027-W02", 10, 0).Top.empty());
  EXPECT_EQ(storage->ReadBoard("distance:2027-W03", 10, 0).Top.size(), 2u);
  EXPECT_EQ(storage->ReadBoard("distance", 10, 0).Top.size(), 2u);
  EXPECT_EQ(storage->RemoveWeeklyBoards(Monday2027W01 + 2 * Server::WeekSeconds), 0);
  // A removed week's board starts afresh if scores come for it again: ranks count only them.
  EXPECT_EQ(Score("a", 50, Monday2027W01 + 5).WeekRank, 1);
}

TEST_P(BoardStorageTest, RanksStayExactWhileManyPlayersScoreAtOnce) {
  constexpr int players = 24, rounds = 12;
  for (int p = 0; p < players; ++p) Player("p" + std::to_string(p));
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  std::atomic<int> failures{0};
  for (int p = 0; p < players; ++p)
    threads.emplace_back([&, p] {
      std::mt19937 random(static_cast<unsigned>(p));
      while (!go) std::this_thread::yield();
      for (int r = 0; r < rounds; ++r) {
        try {
          // Few distinct scores, so the same counts are changed by many at once.
          storage->SubmitScore("distance", "p" + std::to_string(p),
                               100 + static_cast<int>(random() % 8) * 10, Monday2027W01 + r);
        } catch (const std::exception& error) {
          ++failures;
          ADD_FAILURE() << error.what();
        }
      }
    });
  go = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  // Every rank the counts give is the row's place on the board, for both boards.
  for (const char* board : {"distance", "distance:2027-W01"}) {
    const std::vector<BoardRow> top = storage->ReadBoard(board, 100, 0).Top;
    ASSERT_EQ(top.size(), static_cast<std::size_t>(players)) << board;
    for (std::size_t i = 0; i < top.size(); ++i) {
      if (i > 0) {
        EXPECT_GE(top[i - 1].Score, top[i].Score) << board;
      }
      EXPECT_EQ(storage->ReadBoard(board, 1, 0, top[i].PlayerId).Own->Rank, static_cast<int>(i) + 1)
          << board << " " << top[i].PlayerId;
    }
  }
}

TEST_P(BoardStorageTest, AScoreWaitingForReviewIsOnlyItsOwnersUntilShown) {
  const std::int64_t t = Monday2027W01 + 60;
  Score("a", 500, t);
  Score("d", 300, t);
  const Server::ScoreResult held = Score("b", 900, t + 1, true);
  EXPECT_EQ(held.Rank, 1) << "ranked where it would stand";
  EXPECT_TRUE(held.Hidden);
  EXPECT_EQ(held.WeekRank, 1) << "on the week's board too";
  EXPECT_TRUE(Score("b", 950, t + 2).Hidden) << "a hidden best stays hidden";
  Score("c", 400, t + 3, true);
  Score("e", 300, t - 30, true);  // d's score, reached before d

  // Others see none of them, on either board, and rank as if they were not there.
  for (const char* board : {"distance", "distance:2027-W01"}) {
    const Server::BoardPage theirs = storage->ReadBoard(board, 10, 1, "d");
    EXPECT_EQ(Ids(theirs.Top), (std::vector<std::string>{"a#1", "d#2"})) << board;
    EXPECT_FALSE(theirs.Top[1].Hidden);
    ASSERT_TRUE(theirs.Own) << board;
    EXPECT_EQ(theirs.Own->Rank, 2) << board << ": a hidden equal score before it takes no place";
  }
  EXPECT_EQ(Score("d", 300, t + 9).Rank, 2) << "nor in the rank a score answers";
  // Its owner sees it where it would stand, the rows after one place down.
  const Server::BoardPage owners = storage->ReadBoard("distance", 10, 1, "b");
  EXPECT_EQ(Ids(owners.Top), (std::vector<std::string>{"b#1", "a#2", "d#3"}));
  EXPECT_TRUE(owners.Top[0].Hidden);
  ASSERT_TRUE(owners.Own);
  EXPECT_TRUE(owners.Own->Hidden);
  EXPECT_EQ(owners.Own->Score, 950);
  const Server::BoardPage belowTop = storage->ReadBoard("distance", 1, 1, "c");
  EXPECT_EQ(Ids(belowTop.Around), (std::vector<std::string>{"c#2", "d#3"}))
      << "below the top rows: its neighbours are public ones";

  const std::vector<Server::HiddenScore> waiting = storage->HiddenScores();
  ASSERT_EQ(waiting.size(), 6u) << "b, c and e, each on both boards";
  EXPECT_EQ(storage->ReviewScores("b", true), 2);
  EXPECT_EQ(storage->ReviewScores("c", false), 2);
  EXPECT_EQ(storage->ReviewScores("e", false), 2);
  EXPECT_EQ(storage->ReviewScores("c", false), 0);
  EXPECT_TRUE(storage->HiddenScores().empty());
  for (const char* board : {"distance", "distance:2027-W01"}) {
    EXPECT_EQ(Ids(storage->ReadBoard(board, 10, 0).Top),
              (std::vector<std::string>{"b#1", "a#2", "d#3"}))
        << board;
    // A shown score counts: the others' ranks make room for it.
    EXPECT_EQ(storage->ReadBoard(board, 1, 0, "d").Own->Rank, 3) << board;
    EXPECT_FALSE(storage->ReadBoard(board, 1, 0, "c").Own) << "a rejected score is gone";
  }
}

TEST_P(BoardStorageTest, ADatabaseFromBeforeTheRankCountsRanksAsItsScoresDoOnceMigrated) {
  // Scores across several blocks of 64, ties inside a block and on its edges, and one waiting for
  // review, kept as a server kept them before the counts: only in `scores`.
  const std::int64_t t = Monday2027W01 + 60;
  const std::vector<std::pair<std::string, int>> scores = {
      {"a", 900}, {"b", 130}, {"c", 130}, {"d", 128}, {"e", 127},
      {"f", 64},  {"g", 63},  {"h", 63},  {"i", 0},   {"j", 4100}};
  for (const auto& [id, score] : scores) {
    Player(id);
    storage->SubmitScore(
        "distance", id, score, t, [](auto) { return false; }, false);
  }
  Player("k");
  storage->SubmitScore(
      "distance", "k", 5000, t, [](auto) { return true; }, false);
  const auto ranks = [&](Server::Storage& from) {
    std::map<std::string, int> out;
    for (const auto& [id, score] : scores) out[id] = from.ReadBoard("distance", 0, 0, id).Own->Rank;
    return out;
  };
  const std::map<std::string, int> before = ranks(*storage);
  ASSERT_EQ(before.at("j"), 1);
  ASSERT_EQ(before.at("i"), 10);
  database->Borrow()->RunScript(
      "DROP TABLE score_buckets; DROP TABLE score_counts; DROP TABLE weekly_boards; "
      "DELETE FROM schema_migrations WHERE version >= 5");

  // The next server to open it fills the counts from the scores.
  auto again = Server::OpenDatabase(target, 2);
  Server::Storage migrated(*again);
  ASSERT_EQ(migrated.SchemaVersion(), Server::Storage::LatestSchemaVersion());
  EXPECT_EQ(ranks(migrated), before);
  EXPECT_EQ(migrated.ReadBoard("distance", 1, 0).Top.at(0).PlayerId, "j")
      << "the score waiting for review is still not counted";
  // And scores after it move the counts on from there.
  Player("l");
  EXPECT_EQ(migrated
                .SubmitScore(
                    "distance", "l", 129, t + 1, [](auto) { return false; }, false)
                .Rank,
            5);
  EXPECT_EQ(migrated.ReadBoard("distance", 0, 0, "e").Own->Rank, 7);
}

LONGSHOT_ON_EACH_DATABASE(BoardStorageTest);

}  // namespace
