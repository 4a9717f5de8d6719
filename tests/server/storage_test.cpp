// The server's storage on both real databases: a fresh SQLite file and a fresh database on the
// throwaway PostgreSQL cluster (skipped when none runs). Migrations, accounts under racing logins,
// sessions, statistics, user data, and text that looks like SQL (the boards: board_storage_test).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "tests/server/storage_fixture.h"

namespace {

using Server::Storage;

TEST_P(StorageTest, MigrationsRunOnceAndKeepTheData) {
  EXPECT_EQ(storage->SchemaVersion(), Storage::LatestSchemaVersion());
  ASSERT_TRUE(storage->LoginDevice("LS7Q2", "custom", "d1", true, "p1", 100));
  storage->PutStatistics("p1", {{"top_distance", 120}});
  // A second server on the same database finds it migrated and its data in place.
  auto again = Server::OpenDatabase(target, 2);
  Storage reopened(*again);
  EXPECT_EQ(reopened.SchemaVersion(), Storage::LatestSchemaVersion());
  EXPECT_EQ(reopened.GetStatistic("p1", "top_distance"), 120);
}

TEST_P(StorageTest, RacingLoginsForANewDeviceMakeOneAccountAndOneReportsIt) {
  constexpr int racers = 8;
  std::vector<std::optional<Server::LoginRecord>> results(racers);
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int i = 0; i < racers; ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      results[i] =
          storage->LoginDevice("LS7Q2", "android", "phone", true, "p" + std::to_string(i), 100);
    });
  go = true;
  for (std::thread& t : threads) t.join();
  int created = 0;
  for (const auto& r : results) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->PlayerId, results[0]->PlayerId);
    created += r->Created;
  }
  EXPECT_EQ(created, 1);
  // The same identifier of another kind or title is another account; without create, none.
  EXPECT_NE(storage->LoginDevice("LS7Q2", "ios", "phone", true, "q", 100)->PlayerId,
            results[0]->PlayerId);
  EXPECT_FALSE(storage->LoginDevice("OTHER", "android", "phone", false, "r", 100));
}

TEST_P(StorageTest, SessionsLastUntilTheirExpiry) {
  ASSERT_TRUE(storage->LoginDevice("LS7Q2", "custom", "d1", true, "p1", 100));
  storage->AddSession("hash-a", "p1", 200);
  EXPECT_EQ(storage->SessionPlayer("hash-a", 199), "p1");
  EXPECT_FALSE(storage->SessionPlayer("hash-a", 200));
  EXPECT_FALSE(storage->SessionPlayer("hash-b", 100));
  EXPECT_EQ(storage->RemoveExpiredSessions(250), 1);
  EXPECT_FALSE(storage->SessionPlayer("hash-a", 100)) << "removed for good";
}

TEST_P(StorageTest, StatisticsAndUserDataAreOverwrittenPerPlayerAndKeptApart) {
  for (const char* p : {"p1", "p2"})
    ASSERT_TRUE(storage->LoginDevice("LS7Q2", "custom", p, true, p, 100));
  storage->PutStatistics("p1", {{"top_distance", 5}, {"level_power", 2}});
  storage->PutStatistics("p1", {{"top_distance", -7}});
  storage->PutStatistics("p2", {{"top_distance", 2147483647}});
  EXPECT_EQ(storage->GetStatistics("p1"), (std::vector<std::pair<std::string, std::int32_t>>{
                                              {"level_power", 2}, {"top_distance", -7}}));
  EXPECT_EQ(storage->GetStatistic("p2", "top_distance"), 2147483647);
  EXPECT_FALSE(storage->GetStatistic("p2", "level_power"));

  storage->PutUserData("p1", {{"currency_soft", "10"}, {"unlocked_faces", "1100"}}, 300);
  storage->PutUserData("p1", {{"currency_soft", "-3"}}, 400);
  const auto data = storage->GetUserData("p1");
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data.at("currency_soft").Value, "-3");
  EXPECT_EQ(data.at("currency_soft").Updated, 400);
  EXPECT_EQ(data.at("unlocked_faces").Value, "1100");
  EXPECT_TRUE(storage->GetUserData("p2").empty());
}

TEST_P(StorageTest, TextThatLooksLikeSqlIsStoredAsText) {
  const std::string evil = "x'); DROP TABLE accounts; --";
  const auto account = storage->LoginDevice("LS7Q2", "custom", evil, true, "p1", 100);
  ASSERT_TRUE(account);
  storage->PutUserData("p1", {{"currency_soft", evil}}, 1);
  EXPECT_EQ(storage->GetUserData("p1").at("currency_soft").Value, evil);
  EXPECT_EQ(storage->LoginDevice("LS7Q2", "custom", evil, true, "p2", 100)->PlayerId, "p1");
}

LONGSHOT_ON_EACH_DATABASE(StorageTest);

}  // namespace
