// The game server while its PostgreSQL database is gone (its connections cut and new ones
// refused): every request that needs it gets 503 at once, health says so, the log says it once
// with the reason and once when the database is back, and the metrics count the outage.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/server/each_database.h"
#include "tests/server/server_support.h"

namespace {

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(DatabaseOutageTest, AnOutageIsToldOnceAndAnswered503UntilTheDatabaseReturns) {
  if (!PostgresDatabase::Available()) LONGSHOT_LACKING_POSTGRES();
  PostgresDatabase database;
  ServerProcess server({}, database.Uri());
  ASSERT_EQ(server.Failure(), "");
  const auto player = LoginDevice(server.Url(), "device-a");
  ASSERT_TRUE(player);
  const std::string data = "/v1/players/" + player->playerId + "/data";
  ASSERT_EQ(Call(server.Url(), "GET", data, "", player->token).status, 200);

  PostgresDatabase::RunAsAdmin("ALTER DATABASE " + database.Name() + " ALLOW_CONNECTIONS false");
  PostgresDatabase::RunAsAdmin(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database.Name() +
      "'");
  for (int i = 0; i < 40; ++i) {
    const HttpAnswer answer = Call(server.Url(), "GET", data, "", player->token);
    EXPECT_EQ(answer.status, 503) << i;
    EXPECT_EQ(answer.retryAfter, "1") << i;
  }
  EXPECT_EQ(Call(server.Url(), "GET", "/v1/health").status, 503);
  EXPECT_EQ(server.Metric("database_down"), 1);

  PostgresDatabase::RunAsAdmin("ALTER DATABASE " + database.Name() + " ALLOW_CONNECTIONS true");
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  while ((status = Call(server.Url(), "GET", data, "", player->token).status) != 200 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(status, 200) << "back once the database is";
  EXPECT_EQ(Call(server.Url(), "GET", "/v1/health").status, 200);

  const std::string log = server.Log();
  EXPECT_EQ(Occurrences(log, "the database does not answer: "), 1) << log;
  EXPECT_EQ(Occurrences(log, "the database does not answer: \n"), 0) << "with a reason: " << log;
  EXPECT_EQ(Occurrences(log, "the database answers again after "), 1) << log;
  EXPECT_LT(Occurrences(log, "\n"), 6) << "a quiet log: " << log;
  EXPECT_EQ(server.Metric("database_outages_total"), 1);
  EXPECT_EQ(server.Metric("database_down"), 0);
}

}  // namespace
