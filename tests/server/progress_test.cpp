// Forged progress against the real server, and an ordinary player's progress through the same
// rules: a new account cannot write the top levels and post the top score, levels and records
// never fall, a score far beyond the player's best waits for review (`--review` lists it and
// shows or removes it), the bounds' prices are the upgrade buttons', and the progression
// simulator's players (the best and an ordinary one) are never refused nor held for review.
#include <gtest/gtest.h>

#include <fstream>

#include "screens/upgrade_cost_helper.h"
#include "server/database.h"
#include "server/progress_rules.h"
#include "server/storage.h"
#include "tests/server/server_support.h"

namespace {

Server::ProgressBounds Bounds() {
  Server::ProgressBounds bounds;
  std::string error;
  // An ASSERT cannot be used in a function that returns a value. If the load fails, the test is
  // marked as failed but still goes on with the bounds as they are, so later failures may only
  // follow from this one.
  EXPECT_TRUE(bounds.Load(ContentDirectory() / Server::ProgressBounds::FileName, error)) << error;
  return bounds;
}

// Each test gets a server and a new account of its own, so no progress carries over from one test
// to another.
class ForgedProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server.Failure(), "");
    const auto session = LoginDevice(server.Url(), "device-a");
    ASSERT_TRUE(session);
    player = *session;
  }
  HttpAnswer Put(const Json& statistics) {
    // The whole answer is returned, refusals included, so that a test can check both the status
    // and the error text.
    return Call(server.Url(), "PUT", "/v1/players/" + player.playerId + "/statistics",
                Json{{"statistics", statistics}}.dump(), player.token);
  }
  HttpAnswer Submit(int score) {
    return Call(server.Url(), "POST", "/v1/boards/distance/scores", Json{{"score", score}}.dump(),
                player.token);
  }
  /// The board as the player sees it, or as everyone else does (`mine` false).
  Json Board(bool mine = true) {
    // Only the body is returned. An empty token makes the request anonymous, and the two views
    // differ: a hidden score is shown to its owner alone.
    return Call(server.Url(), "GET", "/v1/boards/distance?top=10", "", mine ? player.token : "")
        .body;
  }

  ServerProcess server;
  Session player;
};

TEST_F(ForgedProgressTest, ANewAccountCannotReachRankOneInThreeRequests) {
  // Level 100 is itself allowed, as the limit is refused only from 101, so this upload fails for
  // what a new account could have earned and not for its range.
  const HttpAnswer levels = Put(
      Json::parse(R"([{"name":"level_power","value":100},{"name":"top_distance","value":3550}])"));
  EXPECT_EQ(levels.status, 422);
  EXPECT_NE(levels.body["error"].get<std::string>().find("could have earned"), std::string::npos)
      << levels.body;
  EXPECT_EQ(Submit(3550).status, 422);
  // Read as the player, who would see even a score held for review: an empty board and no own
  // entry mean that nothing was stored at all.
  const Json board = Board();
  EXPECT_TRUE(board["top"].empty()) << board;
  EXPECT_TRUE(board["own"].is_null());
}

TEST_F(ForgedProgressTest, LevelsAndRecordsOnlyRiseAndAnUploadIsTakenWholeOrNotAtAll) {
  // The state the cases below are measured against: a distance of 500, a speed of 30 and power
  // level 2. Without it the lower values would be first values and not falls.
  ASSERT_EQ(
      Put(Json::parse(R"([{"name":"top_distance","value":500},{"name":"top_speed","value":30},)"
                      R"({"name":"level_power","value":2},{"name":"level_player","value":1}])"))
          .status,
      200)
      << "a first upgrade the start coins pay for";
  struct Case {
    const char* what;
    const char* statistics;
  };
  // All cases run against the same stored state, which stays as it was only because each is
  // refused. In the last one the height of 12 is a fair first record, but the speed of 29 is under
  // 30, so neither may be kept.
  for (const Case& c : {
           Case{"a lower record", R"([{"name":"top_distance","value":499}])"},
           Case{"a lower level", R"([{"name":"level_power","value":1}])"},
           Case{"a level under 1", R"([{"name":"level_bounce","value":0}])"},
           Case{"a level over 100", R"([{"name":"level_bounce","value":101}])"},
           Case{"a player level over 100", R"([{"name":"level_player","value":101}])"},
           Case{"upgrades not yet earned", R"([{"name":"level_bounce","value":5}])"},
           Case{"a fair record beside a fallen one",
                R"([{"name":"top_height","value":12},{"name":"top_speed","value":29}])"},
       }) {
    const HttpAnswer answer = Put(Json::parse(c.statistics));
    EXPECT_EQ(answer.status, 422) << c.what;
    EXPECT_TRUE(answer.body["error"].is_string()) << c.what;
  }
  const HttpAnswer held =
      Call(server.Url(), "GET", "/v1/players/" + player.playerId + "/statistics", "", player.token);
  // The statistics come back sorted by name, not in the order they were sent. The missing
  // top_height shows that the fair half of the mixed upload was dropped too.
  EXPECT_EQ(held.body["statistics"],
            Json::parse(R"([{"name":"level_player","value":1},{"name":"level_power","value":2},)"
                        R"({"name":"top_distance","value":500},{"name":"top_speed","value":30}])"))
      << "nothing of a refused upload is stored";
}

TEST_F(ForgedProgressTest, AScoreFarBeyondThePlayersBestWaitsForReview) {
  // Power 99 and a record of 3,000, as an account that played for weeks holds them.
  {
    // Written straight into the running server's database, past the rules that would refuse such
    // levels from an account this new. The block closes this second connection before the server
    // is asked again.
    const auto database = Server::OpenDatabase(server.Database(), 1);
    Server::Storage(*database).PutStatistics(
        player.playerId, {{"level_power", 99}, {"level_bounce", 99}, {"top_distance", 3000}}, 0);
  }
  // Held for review is not refused: the answer is 200 with a rank, unlike the 422 for a score that
  // the account could not have reached.
  const HttpAnswer first = Submit(3000);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.body["rank"], 1) << "where it would stand";
  Json board = Board(false);
  EXPECT_TRUE(board["top"].empty()) << "not on the public board: " << board;
  board = Board();
  EXPECT_EQ(board["own"]["score"], 3000) << "but kept for the player";
  EXPECT_EQ(board["own"]["hidden"], true);
  EXPECT_EQ(board["top"][0]["hidden"], true) << "who sees it where it would stand: " << board;

  const std::string db = "--db '" + server.Database() + "'";
  // A second process of the same program works on the database while the server keeps running. The
  // path is quoted because the command goes through a shell.
  auto [code, listed] = RunCommand(std::string(LONGSHOT_SERVER_BINARY) + " " + db + " --review");
  EXPECT_EQ(code, 0) << listed;
  EXPECT_NE(listed.find(player.playerId), std::string::npos) << listed;
  EXPECT_NE(listed.find("3000"), std::string::npos) << listed;
  std::tie(code, listed) = RunCommand(std::string(LONGSHOT_SERVER_BINARY) + " " + db +
                                      " --review-accept " + player.playerId);
  EXPECT_EQ(code, 0) << listed;
  // Asked of the server that was running all along: the decision made by the other process shows
  // without a restart.
  board = Board();
  ASSERT_EQ(board["top"].size(), 1u) << board;
  EXPECT_EQ(board["top"][0]["player_id"], player.playerId);
  std::tie(code, listed) = RunCommand(std::string(LONGSHOT_SERVER_BINARY) + " " + db + " --review");
  EXPECT_EQ(listed.find(player.playerId), std::string::npos) << "nothing left to review";
  std::tie(code, listed) =
      RunCommand(std::string(LONGSHOT_SERVER_BINARY) + " " + db + " --review-reject nobody");
  // Naming a player with nothing waiting is an error with exit code 1, so a mistyped id does not
  // pass for a decision made.
  EXPECT_EQ(code, 1) << "no score of that player waits: " << listed;
}

TEST(ProgressBoundsTest, TheUpgradePricesAreTheUpgradeButtons) {
  const Server::ProgressBounds bounds = Bounds();
  // A price is for the step from a level to the next, so the highest level has none and the loop
  // stops one short of it. Comparing with the game's own formula keeps the server's prices from
  // drifting away from it.
  for (int level = 1; level < bounds.HighestLevel(); ++level)
    EXPECT_EQ(bounds.UpgradePrice(level),
              Code::Game::Util::UpgradeCostHelper::CalculateNextUpgradeCost(level).ToInt32())
        << level;
}

TEST(ProgressBoundsTest, TheSimulatedPlayersAreNeverRefusedNorHeldForReview) {
  const Server::ProgressBounds bounds = Bounds();
  // The quickest player (every tap PERFECT) to power level 10, and an ordinary one to 7.
  for (const auto& [skill, level] : {std::pair{"1,0,0,0", 10}, std::pair{"3,4,2,1", 7}}) {
    SCOPED_TRACE(skill);
    TempDir folder;
    const std::filesystem::path trace = folder.Path() / "trace.jsonl";
    const auto [code, printed] =
        RunCommand(std::string(LONGSHOT_PROGRESSION_SIM) + " --to-level " + std::to_string(level) +
                   " --dt 0.05 --skill " + skill + " --trace '" + trace.string() + "'");
    ASSERT_EQ(code, 0) << printed;
    // Plays the part of the server's stored state: it is carried from save to save, and each save
    // is judged against what the earlier ones left in it.
    Server::PlayerProgress progress;  // an account made as the play began
    std::optional<std::int64_t> best;
    int saves = 0;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line); ++saves) {
      const Json save = Json::parse(line);
      // Whole seconds since the play began, with the fraction dropped: 12.9 becomes 12.
      const auto now = static_cast<std::int64_t>(save["seconds"].get<double>());
      Server::StatisticUpdate update;
      for (const auto& [name, value] : save["statistics"].items())
        update.emplace_back(name, value.get<std::int32_t>());
      // An empty string means accepted. The judgement has to come before the update is applied, or
      // the save would be compared with itself.
      ASSERT_EQ(Server::JudgeStatistics(bounds, progress, update, now), "") << line;
      for (const auto& [name, value] : update) {
        // Compared before the line below stores the new value; after it the two would be equal and
        // no change of power would ever be recorded.
        if (name == "level_power" && value != progress.Statistics["level_power"])
          progress.PowerChanges.emplace_back(now, value);
        progress.Statistics[name] = value;
      }
      const std::int64_t record = progress.Statistics["top_distance"];
      // Only a new record is put to the review rule, along with the best before it: after 400,
      // another 400 is skipped, while 450 is judged against 400 and then becomes the best. Before
      // the first record there is no best at all, which the rule is given as an empty value and
      // not as 0.
      if (record > best.value_or(0)) {
        EXPECT_FALSE(Server::NeedsReview(bounds, record, best)) << line;
        best = record;
      }
    }
    // Guards against an empty or short trace, with which the loop above would pass without having
    // judged much.
    EXPECT_GT(saves, 30) << "a whole progression";
    EXPECT_EQ(progress.Statistics["level_power"], level);
  }
}

}  // namespace
