// The local leaderboard: ranks and the top-20 cut, persistence through the store, and stored data
// that cannot be read (logged, kept aside, never fatal).
#include "platform/leaderboard.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/json.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "tests/test_support.h"

namespace {

// Drives a leaderboard over a settings store on a temporary folder, so that what one board writes
// can be read back by a later one. Open replaces the store and builds a new board on it, while the
// scene, the folder and the clock's counter last for the whole test. Because the old store goes
// away there, the tests end the earlier board's life before they call Open again. They submit
// scores or plant raw text under the board's key, then check ranks, order, times and the stored
// strings.
class LeaderboardTest : public ::testing::Test {
 protected:
  void SetUp() override { Debug::SetEcho(false); }
  /// A store on the test's folder and a leaderboard over it with a clock that ticks a second a
  /// call.
  std::unique_ptr<Leaderboard> Open() {
    // The new store is built before the assignment destroys the old one, so for a moment both
    // exist on the same folder.
    store = std::make_unique<StoredSettings>(folder.Path());
    return std::make_unique<Leaderboard>(scene, *store, [this] { return ++now; });
  }
  static std::vector<int> Scores(const std::vector<LeaderboardEntry>& entries) {
    std::vector<int> scores;
    for (const LeaderboardEntry& e : entries) scores.push_back(e.Score);
    return scores;
  }

  TempDir folder;
  Scene scene;
  std::unique_ptr<StoredSettings> store;
  // Raised before it is returned, so the first stamp is 1'700'000'001. It is not reset by Open, so
  // times keep rising across reopened boards.
  std::int64_t now = 1'700'000'000;
};

TEST_F(LeaderboardTest, RanksScoresBestFirstAndKeepsTheTopTwenty) {
  auto board = Open();
  EXPECT_EQ(board->Best("distance"), std::nullopt);
  EXPECT_EQ(board->SubmitScore("distance", 300), 1);
  EXPECT_EQ(board->SubmitScore("distance", 900), 1);
  EXPECT_EQ(board->SubmitScore("distance", 300), 3) << "an equal score ranks after the older one";
  EXPECT_EQ(board->SubmitScore("distance", 500), 2);
  EXPECT_EQ(Scores(board->Entries("distance")), (std::vector<int>{900, 500, 300, 300}));
  // The four submissions took one tick each: 300 at +1, 900 at +2, 300 at +3, 500 at +4. With now
  // at +4, the older 300 is now - 3.
  EXPECT_EQ(board->Entries("distance")[2].Time, now - 3) << "the older 300 keeps its place";
  EXPECT_EQ(board->Best("distance"), 900);
  EXPECT_EQ(Scores(board->Entries("distance", 2)), (std::vector<int>{900, 500}));
  EXPECT_TRUE(board->Entries("other").empty()) << "boards are separate";

  // Scores 1000 to 1029 push out the four earlier ones and then each other, leaving 1010 to 1029.
  // A later 1005 is under the lowest of these, so its rank is 0.
  for (int i = 0; i < 30; ++i) board->SubmitScore("distance", 1000 + i);
  const std::vector<LeaderboardEntry> top = board->Entries("distance");
  ASSERT_EQ(top.size(), 20u);
  EXPECT_EQ(top.front().Score, 1029);
  EXPECT_EQ(top.back().Score, 1010);
  EXPECT_EQ(board->SubmitScore("distance", 1005), 0) << "below the 20th: not kept";
  EXPECT_EQ(board->Entries("distance").back().Score, 1010);
}

TEST_F(LeaderboardTest, PersistsAcrossInstancesAndIsTheScenesService) {
  {
    auto board = Open();
    EXPECT_EQ(scene.TryService<Leaderboard>(), board.get());
    board->SubmitScore(Leaderboard::DistanceBoard, 1234);
    board->SubmitScore(Leaderboard::DistanceBoard, 77);
  }
  EXPECT_EQ(scene.TryService<Leaderboard>(), nullptr)
      << "a destroyed service must not stay registered";
  auto reopened = Open();  // a fresh store on the same folder: read back from disk
  const std::vector<LeaderboardEntry> entries = reopened->Entries("distance");
  ASSERT_EQ(entries.size(), 2u);
  // The stamps are those given at submission, since loading keeps the stored time and does not ask
  // the clock again.
  EXPECT_EQ(entries[0], (LeaderboardEntry{1234, 1'700'000'001}));
  EXPECT_EQ(entries[1], (LeaderboardEntry{77, 1'700'000'002}));
  const Json stored = Json::parse(store->GetString(Leaderboard::KeyFor("distance")));
  EXPECT_EQ(stored[0]["score"], 1234) << "the documented format";
  EXPECT_EQ(stored[0]["time"], 1'700'000'001);
}

TEST_F(LeaderboardTest, UnreadableDataIsLoggedKeptAsideAndReplacedByAFreshBoard) {
  const std::string key = Leaderboard::KeyFor("distance");
  {
    StoredSettings raw(folder.Path());
    raw.SetString(key, "{ not json");
  }
  LogCapture log;
  auto board = Open();
  EXPECT_EQ(board->Best("distance"), std::nullopt);
  EXPECT_TRUE(log.ContainsFragment("_leaderboard.distance"));
  EXPECT_EQ(store->GetString(key + ".unreadable"), "{ not json") << "nothing is silently lost";
  EXPECT_EQ(board->SubmitScore("distance", 42), 1);
  // The board was built over the store that Open is about to replace, so it has to go first.
  board.reset();

  auto reopened = Open();
  EXPECT_EQ(reopened->Best("distance"), 42) << "the board written after the bad one reads back";
  EXPECT_EQ(store->GetString(key + ".unreadable"), "{ not json");
}

TEST_F(LeaderboardTest, BadEntriesAreDroppedAndTheRestKept) {
  const std::string key = Leaderboard::KeyFor("distance");
  // Two of the six elements survive: 10 with its time, and 30, whose missing time is tolerated. A
  // text score, a bare 7, a number too large for a 32-bit int and an entry without a score are
  // dropped.
  const std::string text =
      R"([{"score":10,"time":5},{"score":"many"},7,{"score":99999999999},{"score":30},{"time":1}])";
  {
    StoredSettings raw(folder.Path());
    // Takes the first name for a kept copy, which forces the new one to ".unreadable.2".
    raw.SetString(key + ".unreadable", "an older unreadable board");
    raw.SetString(key, text);
  }
  LogCapture log;
  auto board = Open();
  EXPECT_EQ(Scores(board->Entries("distance")), (std::vector<int>{30, 10}))
      << "sorted, readable ones only";
  EXPECT_EQ(board->Entries("distance")[1].Time, 5);
  int warnings = 0;
  // Each comparison adds 0 or 1, so this counts warnings: one for the whole board, not one per
  // dropped entry.
  for (const LogLine& line : log.Lines()) warnings += line.level == ELogLevel::WARNING;
  EXPECT_EQ(warnings, 1);
  board->Best("distance");
  EXPECT_EQ(store->GetString(key + ".unreadable"), "an older unreadable board")
      << "an earlier copy is kept";
  EXPECT_EQ(store->GetString(key + ".unreadable.2"), text);
}

}  // namespace
