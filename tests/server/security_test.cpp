// The game server's rules as a client meets them, against the real `longshot-server` on a free
// loopback port and a fresh SQLite file: who may read and write what (401, 403), what a body may
// hold (400, 413), which scores count (422), floods (429), and the test-only fault route.
#include <gtest/gtest.h>

#include <thread>

#include "server/http_server.h"
#include "tests/server/server_support.h"

namespace {

// Starts real server processes, sends them requests and compares the statuses and JSON that come
// back. The fixture logs two devices in on a server of its own for each test, so one player's
// token can be tried on the other's paths; the remaining tests start servers themselves because
// they need particular options. Requests go out one after another and their order matters, since
// buckets, fault counts, sessions and stored records carry over from one request to the next
// within a test. The forwarded-address rule is also checked directly, by calling the server's
// function with no process involved.
std::string StatisticsPath(const std::string& player) {
  return "/v1/players/" + player + "/statistics";
}
std::string DataPath(const std::string& player) { return "/v1/players/" + player + "/data"; }

// GoogleTest builds a new fixture for each test, so the member server and its database start
// afresh and nothing one test stores reaches another.
class ServerSecurityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server.Failure(), "");
    auto a = LoginDevice(server.Url(), "device-a");
    auto b = LoginDevice(server.Url(), "device-b");
    // Both logins must be checked before they are dereferenced; a failed ASSERT in SetUp also
    // keeps the test body from running with empty sessions.
    ASSERT_TRUE(a && b);
    alice = *a;
    bob = *b;
  }
  ServerProcess server;
  Session alice, bob;
};

TEST_F(ServerSecurityTest, RequestsAreRefusedByTheRuleTheyBreak) {
  // The same body is refused on Bob's path and accepted on Alice's further down, which shows that
  // the 403 comes from whose path it is and not from what the body holds.
  const std::string stats = R"({"statistics":[{"name":"top_distance","value":10}]})";
  struct Case {
    const char* what;
    std::string method, path, body, token;
    int status;
  };
  const std::string forged = std::string(64, 'a');
  // Each row breaks one rule and is otherwise a plausible request, so the status points at that
  // rule. The numeric rows sit right at the edge: 2147483648 is one more than the largest signed
  // 32-bit value, and 65 characters is one more than the 64 accepted below.
  const std::vector<Case> cases = {
      {"no token", "GET", DataPath(alice.playerId), "", "", 401},
      {"forged token", "GET", DataPath(alice.playerId), "", forged, 401},
      {"another player's data", "GET", DataPath(bob.playerId), "", alice.token, 403},
      {"another player's statistics", "PUT", StatisticsPath(bob.playerId), stats, alice.token, 403},
      {"malformed JSON", "PUT", StatisticsPath(alice.playerId), "{\"statistics\":[", alice.token,
       400},
      {"unknown statistic", "PUT", StatisticsPath(alice.playerId),
       R"({"statistics":[{"name":"top_luck","value":1}]})", alice.token, 400},
      {"statistic past 32 bits", "PUT", StatisticsPath(alice.playerId),
       R"({"statistics":[{"name":"top_speed","value":2147483648}]})", alice.token, 400},
      {"fractional statistic", "PUT", StatisticsPath(alice.playerId),
       R"({"statistics":[{"name":"top_speed","value":1.5}]})", alice.token, 400},
      {"unknown user-data key", "PUT", DataPath(alice.playerId), R"({"data":{"coins":"5"}})",
       alice.token, 400},
      {"value of 65 characters", "PUT", DataPath(alice.playerId),
       R"({"data":{"currency_soft":")" + std::string(65, '1') + "\"}}", alice.token, 400},
      {"number for a string", "PUT", DataPath(alice.playerId), R"({"data":{"currency_soft":5}})",
       alice.token, 400},
      {"login of an unknown kind", "POST", "/v1/login",
       R"({"title":"LS7Q2","kind":"pc","device_id":"x","create":true})", "", 400},
      {"test faults off", "POST", "/v1/test/fail", R"({"route":"login"})", "", 404},
  };
  for (const Case& c : cases) {
    const HttpAnswer answer = Call(server.Url(), c.method, c.path, c.body, c.token);
    EXPECT_EQ(answer.status, c.status) << c.what;
    // is_object comes first because a body that was not JSON is a discarded value, and looking up
    // a key in that would throw instead of failing the expectation.
    EXPECT_TRUE(answer.body.is_object() && answer.body["error"].is_string())
        << c.what << ": every refusal says why in JSON";
  }
  // Nothing refused was stored; the 64-character value and the player's own writes are.
  EXPECT_EQ(Call(server.Url(), "PUT", DataPath(alice.playerId),
                 R"({"data":{"currency_soft":")" + std::string(64, '1') + "\"}}", alice.token)
                .status,
            200);
  EXPECT_EQ(Call(server.Url(), "PUT", StatisticsPath(alice.playerId), stats, alice.token).status,
            200);
  // The whole list is compared, so a top_speed or top_luck kept from a refused upload would show
  // as an extra entry. Bob's empty list below does the same for the upload made with Alice's
  // token.
  const HttpAnswer own = Call(server.Url(), "GET", StatisticsPath(alice.playerId), "", alice.token);
  EXPECT_EQ(own.body["statistics"], Json::parse(R"([{"name":"top_distance","value":10}])"));
  EXPECT_TRUE(Call(server.Url(), "GET", StatisticsPath(bob.playerId), "", bob.token)
                  .body["statistics"]
                  .empty());
}

TEST_F(ServerSecurityTest, ABodyOver16KilobytesIsRefusedUnread) {
  const std::string prefix = R"({"data":{"currency_soft":")", suffix = "\"}}";
  // Builds a valid JSON body of exactly `size` bytes by padding the value: prefix and suffix take
  // 26 + 3 bytes, so 16384 gives 16355 ones. `size` must be at least 29, or the unsigned
  // subtraction wraps round.
  const auto body = [&](std::size_t size) {
    return prefix + std::string(size - prefix.size() - suffix.size(), '1') + suffix;
  };
  // One byte over the limit. The value is far too long as well, so getting 413 and not 400 shows
  // that the size is judged first.
  EXPECT_EQ(
      Call(server.Url(), "PUT", DataPath(alice.playerId), body(16 * 1024 + 1), alice.token).status,
      413);
  // At the limit the body is read (and refused for its value's length, not its size).
  EXPECT_EQ(
      Call(server.Url(), "PUT", DataPath(alice.playerId), body(16 * 1024), alice.token).status,
      400);
}

TEST_F(ServerSecurityTest, AScoreMustNotPassTheStoredRecordNorTheTuningsBound) {
  const auto submit = [&](int score) {
    return Call(server.Url(), "POST", "/v1/boards/distance/scores", Json{{"score", score}}.dump(),
                alice.token);
  };
  EXPECT_EQ(submit(100).status, 422) << "no record stored yet";
  // A record far past anything power level 1 can reach is stored (statistics are not judged) but
  // a score of it is not.
  ASSERT_EQ(Call(server.Url(), "PUT", StatisticsPath(alice.playerId),
                 R"({"statistics":[{"name":"top_distance","value":900000},)"
                 R"({"name":"level_power","value":1}]})",
                 alice.token)
                .status,
            200);
  // This score equals the stored record, so the record rule alone would let it through; the 422
  // has to come from the bound for power level 1.
  EXPECT_EQ(submit(900000).status, 422);
  // 150 is under both the record and the bound. The board then shows 150 as the player's own
  // score, so the refused 900000 left no trace there.
  const HttpAnswer fair = submit(150);
  EXPECT_EQ(fair.status, 200);
  EXPECT_EQ(fair.body["rank"], 1);
  const HttpAnswer board = Call(server.Url(), "GET", "/v1/boards/distance?top=5", "", alice.token);
  EXPECT_EQ(board.body["own"]["score"], 150);
  EXPECT_EQ(board.body["top"][0]["player_id"], alice.playerId);
  // A score of 10 would pass both rules, so the missing token is the only reason left for a
  // refusal.
  EXPECT_EQ(Call(server.Url(), "POST", "/v1/boards/distance/scores", R"({"score":10})", "").status,
            401);
}

TEST(ServerLimitsTest, AnAddresssFloodIsToldWhenToRetry) {
  ServerProcess server({"--rate-address", "0.01/10"});
  ASSERT_EQ(server.Failure(), "");
  const auto session = LoginDevice(server.Url(), "device-a");
  ASSERT_TRUE(session);
  // The bucket held 10 (refilled once in 100 s) and the login took one: nine more pass, the next
  // is told when to retry.
  int passed = 0;
  HttpAnswer refused;
  // Stops at the first answer that is not 200. The cap of 12 is above the nine expected, so a
  // server that never limits ends with 12 passed and fails the check instead of looping on.
  for (int i = 0; i < 12 && refused.status == 0; ++i) {
    const HttpAnswer answer = Call(server.Url(), "GET", "/v1/health");
    if (answer.status == 200)
      ++passed;
    else
      refused = answer;
  }
  EXPECT_EQ(passed, 9);
  EXPECT_EQ(refused.status, 429);
  // atoi gives 0 for an empty string, so a missing Retry-After header fails here too.
  EXPECT_GE(std::atoi(refused.retryAfter.c_str()), 1) << "Retry-After says when";
}

TEST(ServerLimitsTest, OnlyATrustedProxyNamesTheClientOfItsRequests) {
  const auto statuses = [](const ServerProcess& server, const std::vector<std::string>& clients) {
    std::vector<int> got;
    for (const std::string& client : clients) {
      httplib::Client http("127.0.0.1", server.Port());
      const httplib::Result answer = http.Get("/v1/health", {{"X-Forwarded-For", client}});
      got.push_back(answer ? answer->status : 0);
    }
    return got;
  };
  const std::vector<std::string> clients = {"203.0.113.1", "203.0.113.2", "203.0.113.3",
                                            "203.0.113.1", "203.0.113.1"};
  ServerProcess behindProxy({"--trusted-proxy", "127.0.0.1", "--rate-address", "0.01/2"});
  ASSERT_EQ(behindProxy.Failure(), "");
  EXPECT_EQ(statuses(behindProxy, clients), (std::vector<int>{200, 200, 200, 200, 429}))
      << "each client its own bucket of two";
  ServerProcess exposed({"--rate-address", "0.01/2"});
  ASSERT_EQ(exposed.Failure(), "");
  EXPECT_EQ(statuses(exposed, clients), (std::vector<int>{200, 200, 429, 429, 429}))
      << "anyone else's header is ignored";

  using Server::HttpServer;
  const std::vector<std::string> proxies = {"127.0.0.1", "10.0.0.9"};
  EXPECT_EQ(HttpServer::ClientAddress("127.0.0.1", "198.51.100.7, 10.0.0.9", proxies),
            "198.51.100.7")
      << "the last hop that is not ours";
  EXPECT_EQ(HttpServer::ClientAddress("127.0.0.1", "1.1.1.1, 198.51.100.7", proxies),
            "198.51.100.7")
      << "what the client itself claimed comes before";
  // The peer itself is not a listed proxy, so its header counts for nothing. With a listed peer
  // but an empty header, the peer's own address is what remains.
  EXPECT_EQ(HttpServer::ClientAddress("192.0.2.5", "198.51.100.7", proxies), "192.0.2.5");
  EXPECT_EQ(HttpServer::ClientAddress("127.0.0.1", "", proxies), "127.0.0.1");
}

TEST(ServerLimitsTest, AnExpiredSessionIsRefused) {
  ServerProcess server({"--session-seconds", "1"});
  ASSERT_EQ(server.Failure(), "");
  const auto session = LoginDevice(server.Url(), "device-a");
  ASSERT_TRUE(session);
  EXPECT_EQ(Call(server.Url(), "GET", DataPath(session->playerId), "", session->token).status, 200);
  // The wait starts after the successful read, so it outlasts the one-second session even if that
  // were counted from the read.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // the session's second is over
  EXPECT_EQ(Call(server.Url(), "GET", DataPath(session->playerId), "", session->token).status, 401);
}

TEST(ServerLimitsTest, ASessionsFloodIsRefusedWhateverTheAddress) {
  ServerProcess server({"--rate-session", "0.01/4"});
  ASSERT_EQ(server.Failure(), "");
  const auto session = LoginDevice(server.Url(), "device-a");
  ASSERT_TRUE(session);
  std::vector<int> statuses;
  for (int i = 0; i < 5; ++i)
    statuses.push_back(
        Call(server.Url(), "GET", DataPath(session->playerId), "", session->token).status);
  // The login takes nothing from the session's bucket: all four requests it holds go to the reads,
  // and the fifth is refused.
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 429}));
}

TEST(ServerSessionTest, LogoutEndsTheSessionAndALoginEndsTheOldestBeyondTheAccountsCap) {
  ServerProcess server({"--sessions-per-account", "2"});
  ASSERT_EQ(server.Failure(), "");
  std::vector<Session> starts;
  // One device id means one account, so all three sessions count against the same cap and the
  // third login pushes out the first.
  for (int i = 0; i < 3; ++i) starts.push_back(*LoginDevice(server.Url(), "device-a"));
  const auto read = [&](const Session& s) {
    return Call(server.Url(), "GET", DataPath(s.playerId), "", s.token).status;
  };
  EXPECT_EQ(read(starts[0]), 401) << "the oldest of three, beyond the cap of two";
  EXPECT_EQ(read(starts[1]), 200);
  EXPECT_EQ(read(starts[2]), 200);
  EXPECT_EQ(Call(server.Url(), "POST", "/v1/logout", "", starts[2].token).status, 200);
  EXPECT_EQ(read(starts[2]), 401) << "logged out";
  EXPECT_EQ(read(starts[1]), 200) << "the device's other session goes on";
  // Logging out needs a live session, so repeating it with the ended token gets the same 401 as
  // sending no token.
  EXPECT_EQ(Call(server.Url(), "POST", "/v1/logout", "", starts[2].token).status, 401);
  EXPECT_EQ(Call(server.Url(), "POST", "/v1/logout", "").status, 401);
}

TEST(ServerSessionTest, DevelopmentLoginsNeedTheFlagAndNoLoginAsksWhetherAnAccountExists) {
  ServerSettings settings;
  settings.DevLogin = false;
  ServerProcess server(settings);
  ASSERT_EQ(server.Failure(), "");
  const auto login = [&](const char* kind, bool create) {
    return Call(
        server.Url(), "POST", "/v1/login",
        Json{{"title", "LS7Q2"}, {"kind", kind}, {"device_id", "d1"}, {"create", create}}.dump());
  };
  const HttpAnswer custom = login("custom", true);
  EXPECT_EQ(custom.status, 403);
  EXPECT_NE(custom.body["error"].get<std::string>().find("--allow-dev-login"), std::string::npos);
  EXPECT_EQ(login("android", true).status, 200);
  // The android account for d1 was made just above, while no ios login came before the next call.
  // Both get 400 with create false, so the status does not give away which of them exists.
  EXPECT_EQ(login("android", false).status, 400) << "an account is always made when missing";
  EXPECT_EQ(login("ios", false).status, 400) << "the same answer whether it exists or not";
}

TEST(ServerFaultTest, TheTestFlagMakesARouteFailForTheCountAsked) {
  ServerProcess server({"--test-faults"});
  ASSERT_EQ(server.Failure(), "");
  ASSERT_EQ(
      Call(server.Url(), "POST", "/v1/test/fail", R"({"route":"health","status":503,"count":2})")
          .status,
      200);
  // The count of 2 is used up by these two requests, so the third reaches the ordinary route
  // again.
  EXPECT_EQ(Call(server.Url(), "GET", "/v1/health").status, 503);
  EXPECT_EQ(Call(server.Url(), "GET", "/v1/health").status, 503);
  EXPECT_EQ(Call(server.Url(), "GET", "/v1/health").status, 200);
  EXPECT_EQ(server.Count("health", 503), 2) << "the metrics page counts by route and status";
}

}  // namespace

namespace {

TEST(ServerReplicaTest, AReplicaServerReadsAndSendsWritesAway) {
  TempDir folder;
  const std::string file = (folder.Path() / "shared.db").string();
  {
    ServerProcess fresh({"--read-replica"}, file);
    EXPECT_NE(fresh.Failure(), "") << "an unmigrated replica is refused";
  }
  ServerProcess primary({}, file);
  ASSERT_EQ(primary.Failure(), "");
  const auto session = LoginDevice(primary.Url(), "device-a");
  ASSERT_TRUE(session);
  ServerProcess replica({"--read-replica"}, file);
  ASSERT_EQ(replica.Failure(), "");
  const std::string path = "/v1/players/" + session->playerId + "/data";
  // The token was issued by the primary, so the replica can only know the session from the shared
  // file.
  EXPECT_EQ(Call(replica.Url(), "GET", path, "", session->token).status, 200);
  EXPECT_EQ(
      Call(replica.Url(), "PUT", path, R"({"data":{"currency_soft":"1"}})", session->token).status,
      503);
  // device-b has no account yet, so its login would have to write one; LoginDevice turns any
  // status but 200 into nullopt.
  EXPECT_EQ(LoginDevice(replica.Url(), "device-b"), std::nullopt);
}

}  // namespace
