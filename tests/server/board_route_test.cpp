// The board read over HTTP against the real server on loopback, on SQLite and on the throwaway
// PostgreSQL cluster: the top with names and flags, the player's own row and neighbourhood (only
// with a session), the week that turns at Monday 00:00 UTC on the server's clock (pinned through
// its test seam), what a read may ask, and shirt names kept to the game's rules.
#include <gtest/gtest.h>

#include "tests/server/each_database.h"

namespace {

// The reference instant for the clock. One second earlier still belongs to 2026-W53.
constexpr std::int64_t Monday2027W01 = 1799020800;  // 2027-01-04 00:00:00 UTC

// Each test starts its own server process, so players, scores and a pinned clock do not carry over
// from one test to the next through the process.
class BoardRouteTest : public EachDatabaseTest {
 protected:
  void SetUp() override {
    EachDatabaseTest::SetUp();
    if (Lacking()) return;
    server = std::make_unique<ServerProcess>(
        std::vector<std::string>{"--test-faults", "--rate-address", "0", "--rate-session", "0"},
        Target());
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test talks to a
    // server that failed to start.
    ASSERT_EQ(server->Failure(), "");
  }

  /// A player named `name` from `country` whose record is 300 (power level 1's farthest).
  Session Player(const std::string& name, const std::string& country = "NL") {
    // The counter goes up before use, giving device-1, device-2 and so on. Every call therefore
    // logs in from a new device, even when two players share a name.
    const std::optional<Session> session =
        LoginDevice(server->Url(), "device-" + std::to_string(++devices));
    EXPECT_TRUE(session);
    const std::string path = "/v1/players/" + session->playerId;
    // The scores the tests submit stay at or below this record of 300.
    EXPECT_EQ(Call(server->Url(), "PUT", path + "/statistics",
                   R"({"statistics":[{"name":"top_distance","value":300},)"
                   R"({"name":"level_power","value":1}]})",
                   session->token)
                  .status,
              200);
    // The board takes a row's name and country from this player data, not from the score upload.
    EXPECT_EQ(
        Call(server->Url(), "PUT", path + "/data",
             Json{{"data", {{"player_name", name}, {"country", country}}}}.dump(), session->token)
            .status,
        200);
    return *session;
  }
  HttpAnswer Submit(const Session& player, int score) {
    return Call(server->Url(), "POST", "/v1/boards/distance/scores", Json{{"score", score}}.dump(),
                player.token);
  }
  // `query` carries its own leading question mark. Without a token the read is anonymous.
  HttpAnswer Read(const std::string& query, const std::string& token = {}) {
    return Call(server->Url(), "GET", "/v1/boards/distance" + query, "", token);
  }
  // ASSERT leaves only this helper, not the calling test: after a failed pin the test is marked
  // failed but runs on.
  void PinClock(std::int64_t now) {
    ASSERT_EQ(Call(server->Url(), "POST", "/v1/test/clock", Json{{"now", now}}.dump()).status, 200);
  }
  // Folds name and rank into one string, such as "Ana#1", so a single comparison checks the rows,
  // their order and their ranks.
  static std::vector<std::string> Names(const Json& rows) {
    std::vector<std::string> names;
    for (const Json& row : rows)
      names.push_back(row["name"].get<std::string>() + "#" +
                      std::to_string(row["rank"].get<int>()));
    return names;
  }

  std::unique_ptr<ServerProcess> server;
  int devices = 0;
};

TEST_P(BoardRouteTest, AReadGivesTheTopWithNamesAndFlagsAndThePlayersOwnPlaceWithASession) {
  // An hour into the week, so all the scores land on the same weekly board and both ranks must
  // agree.
  PinClock(Monday2027W01 + 3600);
  std::vector<Session> players;
  const char* names[] = {"Ana", "Bo", "Cy", "Di", "Ed", "Fay", "Gus"};
  for (int i = 0; i < 7; ++i) {
    players.push_back(Player(names[i], i % 2 ? "SWE" : "NL"));
    // Scores fall from 300 to 180 without ties, so each newcomer is last at the time of scoring
    // and gets rank i + 1.
    const HttpAnswer scored = Submit(players.back(), 300 - 20 * i);
    ASSERT_EQ(scored.status, 200) << scored.body.dump();
    EXPECT_EQ(scored.body["rank"], i + 1);
    EXPECT_EQ(scored.body["week_rank"], i + 1);
  }
  // Ed, at index 4 with 220 points, is fifth. One neighbour on each side gives ranks 4 to 6, clear
  // of the top two.
  const HttpAnswer page = Read("?top=2&around=1", players[4].token);
  ASSERT_EQ(page.status, 200) << page.body.dump();
  EXPECT_EQ(page.body["period"], "all");
  EXPECT_EQ(Names(page.body["top"]), (std::vector<std::string>{"Ana#1", "Bo#2"}));
  EXPECT_EQ(page.body["top"][1]["country"], "SWE");
  EXPECT_EQ(page.body["top"][0]["score"], 300);
  EXPECT_EQ(page.body["own"]["rank"], 5);
  EXPECT_EQ(page.body["own"]["player_id"], players[4].playerId);
  EXPECT_EQ(Names(page.body["around"]), (std::vector<std::string>{"Di#4", "Ed#5", "Fay#6"}));
  // Without a session the board is public and no one's own.
  const HttpAnswer anonymous = Read("?top=2&around=1");
  EXPECT_EQ(anonymous.status, 200);
  EXPECT_TRUE(anonymous.body["own"].is_null());
  EXPECT_TRUE(anonymous.body["around"].empty());
  // A bad token is refused outright and does not fall back to the anonymous view.
  EXPECT_EQ(Read("?top=2", "not-a-token").status, 401);

  // Malformed or out-of-range questions get 400; a real week with no board to show gets 404. The
  // last two rows depend on the clock pinned above. A week is accepted only together with
  // period=week.
  const struct {
    const char* query;
    int status;
  } refused[] = {
      {"?top=0", 400},
      {"?top=101", 400},
      {"?top=5x", 400},
      {"?around=26", 400},
      {"?around=-1", 400},
      {"?period=month", 400},
      {"?week=2027-W01", 400},
      {"?period=week&week=2027-W99", 400},
      {"?period=week&week=2027-W02", 404},  // not begun
      {"?period=week&week=2026-W40", 404},  // past its keeping (12 weeks after it ended)
  };
  for (const auto& r : refused) {
    const HttpAnswer answer = Read(r.query);
    EXPECT_EQ(answer.status, r.status) << r.query;
    EXPECT_TRUE(answer.body.contains("error")) << r.query;
  }
  EXPECT_EQ(Call(server->Url(), "GET", "/v1/boards/height").status, 404);
}

TEST_P(BoardRouteTest, TheWeekTurnsAtMondayMidnightUtcAndLastWeekStaysReadable) {
  const Session early = Player("Early"), late = Player("Late");
  PinClock(Monday2027W01 - 1);  // Sunday 23:59:59
  ASSERT_EQ(Submit(early, 250).status, 200);
  // One second later than Early's score, yet already the next week.
  PinClock(Monday2027W01);
  // Late's 100 is behind Early's 250 on the all-time board, but it is the first score of the new
  // week.
  const HttpAnswer monday = Submit(late, 100);
  EXPECT_EQ(monday.body["rank"], 2);
  EXPECT_EQ(monday.body["week_rank"], 1);

  const HttpAnswer week = Read("?period=week&top=10", early.token);
  ASSERT_EQ(week.status, 200) << week.body.dump();
  EXPECT_EQ(week.body["week"], "2027-W01");
  EXPECT_EQ(week.body["starts_at"], Monday2027W01);
  // The end is the first second of the following Monday, so weeks meet without a gap.
  EXPECT_EQ(week.body["ends_at"], Monday2027W01 + 7 * 86400);
  EXPECT_EQ(Names(week.body["top"]), (std::vector<std::string>{"Late#1"}));
  EXPECT_TRUE(week.body["own"].is_null()) << "no score of Early's this week";
  const HttpAnswer lastWeek = Read("?period=week&week=2026-W53&top=10");
  ASSERT_EQ(lastWeek.status, 200);
  EXPECT_EQ(Names(lastWeek.body["top"]), (std::vector<std::string>{"Early#1"}));
  EXPECT_EQ(Names(Read("?top=10").body["top"]), (std::vector<std::string>{"Early#1", "Late#2"}));
  // A score below the record but this week's first puts Early on this week's board.
  EXPECT_EQ(Submit(early, 120).body["week_rank"], 1);
}

TEST_P(BoardRouteTest, AShirtNameKeepsToTheGamesCharactersAndTheBoardFollowsAChange) {
  const Session player = Player("Zo\xC3\xAB 7");
  // The player needs a score to have a row on the board whose name can be read back.
  ASSERT_EQ(Submit(player, 200).status, 200);
  const std::string data = "/v1/players/" + player.playerId + "/data";
  // The uploads run in order on one player. Twelve characters pass and thirteen do not, and a good
  // name sent with a bad country is refused as a whole. The last accepted upload is the one the
  // board must show.
  const struct {
    Json data;
    int status;
  } uploads[] = {
      {{{"player_name", "Twelve chars"}}, 200},
      {{{"player_name", "Thirteen char"}}, 422},
      {{{"player_name", "<script>"}}, 422},
      {{{"player_name", "Star \xE2\x98\x85"}}, 422},
      {{{"player_name", "R\xC3\xA9mi"}, {"country", "france"}}, 422},
      {{{"country", "F"}}, 422},
      {{{"player_name",
         "Ren\xC3\xA9"
         "e"},
        {"country", "FR"}},
       200},
  };
  for (const auto& u : uploads)
    EXPECT_EQ(Call(server->Url(), "PUT", data, Json{{"data", u.data}}.dump(), player.token).status,
              u.status)
        << u.data.dump();
  // No new score is sent after the uploads, so the row must pick up the changed name by itself.
  const HttpAnswer page = Read("?top=1");
  // The literal is split because a hex escape takes in every hex digit that follows, and the final
  // "e" is one.
  EXPECT_EQ(page.body["top"][0]["name"],
            "Ren\xC3\xA9"
            "e");
  EXPECT_EQ(page.body["top"][0]["country"], "FR");
}

// Parameterised tests run only once instantiated; this runs the suite on each database.
LONGSHOT_ON_EACH_DATABASE(BoardRouteTest);

}  // namespace
