// Logins on SQLite commit in groups: through the real server, many players logging in at once
// each get their own answer (one account for a device however many race for it, every session
// theirs), and every login answered before the server ends, killed or stopped, is there after it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "tests/server/server_support.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> Unlimited = {"--rate-address", "0", "--rate-session", "0"};

std::string LoginBody(const std::string& device) {
  return Json{{"title", "LS7Q2"}, {"kind", "custom"}, {"device_id", device}, {"create", true}}
      .dump();
}

TEST(LoginGroupTest, PlayersLoggingInAtOnceEachGetTheirOwnAnswer) {
  ServerProcess server(Unlimited);
  ASSERT_EQ(server.Failure(), "");
  constexpr int Clients = 32, Rounds = 40;
  struct Answer {
    std::string device;
    Session session;
  };
  std::vector<std::vector<Answer>> answers(Clients);
  std::atomic<int> failed{0};
  std::vector<std::thread> clients;
  // Each client, on one kept-alive connection, logs in the device they all share and one of its
  // own in turn: a login answered twice, or with another's outcome, would shift every later
  // answer on its connection.
  for (int c = 0; c < Clients; ++c)
    clients.emplace_back([&, c] {
      httplib::Client http("127.0.0.1", server.Port());
      http.set_keep_alive(true);
      for (int n = 0; n < Rounds; ++n) {
        const std::string device =
            n % 2 ? "shared" : "own-" + std::to_string(c) + "-" + std::to_string(n);
        const auto result = http.Post("/v1/login", LoginBody(device), "application/json");
        if (!result || result->status != 200) {
          ++failed;
          continue;
        }
        const Json body = Json::parse(result->body);
        answers[c].push_back(
            {device,
             {body["player_id"].get<std::string>(), body["session_token"].get<std::string>(),
              body["created"].get<bool>()}});
      }
    });
  for (std::thread& t : clients) t.join();
  ASSERT_EQ(failed.load(), 0);

  std::set<std::string> sharedPlayers, ownPlayers, tokens;
  int sharedCreated = 0;
  for (const auto& client : answers)
    for (const Answer& answer : client) {
      tokens.insert(answer.session.token);
      if (answer.device == "shared") {
        sharedPlayers.insert(answer.session.playerId);
        sharedCreated += answer.session.created;
      } else {
        ownPlayers.insert(answer.session.playerId);
        EXPECT_TRUE(answer.session.created) << answer.device;
      }
    }
  EXPECT_EQ(sharedPlayers.size(), 1u) << "one account for the device they all log in";
  EXPECT_EQ(sharedCreated, 1) << "made once, and said so once";
  EXPECT_EQ(ownPlayers.size(), static_cast<std::size_t>(Clients * Rounds / 2));
  EXPECT_EQ(ownPlayers.count(*sharedPlayers.begin()), 0u);
  EXPECT_EQ(tokens.size(), static_cast<std::size_t>(Clients * Rounds)) << "a session each";
  // Every session answered is its own player's (the shared account keeps only its newest few).
  for (const auto& client : answers)
    for (const Answer& answer : client) {
      if (answer.device == "shared") continue;
      const std::string path = "/v1/players/" + answer.session.playerId + "/data";
      EXPECT_EQ(Call(server.Url(), "GET", path, "", answer.session.token).status, 200)
          << answer.device;
    }

  const long long grouped = server.Metric("login_group_logins_total");
  EXPECT_EQ(grouped, Clients * Rounds) << "every login went through the writer";
  EXPECT_LT(server.Metric("login_groups_total"), grouped) << "some committed together";
}

/// How the server ends in the middle of a login flood.
struct Ending {
  const char* name;
  bool kill;  // SIGKILL, as a crash ends it; else SIGTERM, a graceful stop
};

class LoginGroupEndTest : public ::testing::TestWithParam<Ending> {};

TEST_P(LoginGroupEndTest, EveryLoginAnsweredBeforeTheEndIsThereAfterIt) {
  TempDir folder;
  const std::string file = (folder.Path() / "longshot.db").string();
  auto server = std::make_unique<ServerProcess>(Unlimited, file);
  ASSERT_EQ(server->Failure(), "");
  std::mutex mutex;
  std::vector<Session> answered;
  std::atomic<bool> going{true};
  std::vector<std::thread> clients;
  for (int c = 0; c < 16; ++c)
    clients.emplace_back([&, c] {
      for (int n = 0; going; ++n)
        if (auto session =
                LoginDevice(server->Url(), "k" + std::to_string(c) + "-" + std::to_string(n))) {
          std::lock_guard lock(mutex);
          answered.push_back(*session);
        }
    });
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(5)) {
    {
      std::lock_guard lock(mutex);
      if (answered.size() >= 2000) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int exitCode = 0;
  if (GetParam().kill)
    server->Kill();
  else
    exitCode = server->Stop();
  going = false;
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(exitCode, 0) << server->Log();
  ASSERT_GT(answered.size(), 100u) << "too few logins to show anything";

  ServerProcess again(Unlimited, file);
  ASSERT_EQ(again.Failure(), "");
  std::size_t lost = 0;
  for (const Session& session : answered)
    if (Call(again.Url(), "GET", "/v1/players/" + session.playerId + "/data", "", session.token)
            .status != 200)
      ++lost;
  EXPECT_EQ(lost, 0u) << "of " << answered.size() << " logins answered before the end";
}

INSTANTIATE_TEST_SUITE_P(Endings, LoginGroupEndTest,
                         ::testing::Values(Ending{"killed", true}, Ending{"stopped", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
