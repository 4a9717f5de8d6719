// The server's storage on both real databases: a fresh SQLite file and a fresh database on the
// throwaway PostgreSQL cluster (skipped when none runs). Migrations, accounts under racing logins,
// sessions, statistics, user data, and text that looks like SQL (the boards: board_storage_test).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/server/storage_fixture.h"

namespace {

using Server::Storage;

/// A login of `device` (made as `player` when new), with a session when `hash` is given.
Server::DeviceLogin Device(std::string title, std::string kind, std::string device,
                           std::string player, std::int64_t now, std::string hash = {},
                           std::int64_t expires = 0, int keep = 4) {
  // The fields are filled by position, so this order must follow the struct's own. With the
  // defaults the hash is empty and the login asks for no session.
  return {std::move(title),
          std::move(kind),
          std::move(device),
          std::move(player),
          now,
          std::move(hash),
          expires,
          keep};
}

TEST_P(StorageTest, MigrationsRunOnceAndKeepTheData) {
  EXPECT_EQ(storage->SchemaVersion(), Storage::LatestSchemaVersion());
  storage->LoginDevice(Device("LS7Q2", "custom", "d1", "p1", 100));
  storage->PutStatistics("p1", {{"top_distance", 120}}, 100);
  // A second server on the same database finds it migrated and its data in place.
  auto again = Server::OpenDatabase(target, 2);
  // The first storage is still open here, so this runs against a schema already at the latest
  // version. Statistic 120, written through the first storage, must read back through this one.
  Storage reopened(*again);
  EXPECT_EQ(reopened.SchemaVersion(), Storage::LatestSchemaVersion());
  EXPECT_EQ(reopened.GetStatistic("p1", "top_distance"), 120);
}

TEST_P(StorageTest, RacingLoginsForANewDeviceMakeOneAccountAndOneReportsIt) {
  constexpr int racers = 8;
  // Sized before the threads start, so each racer writes only its own slot and needs no lock; the
  // joins below make the slots readable here.
  std::vector<std::optional<Server::LoginRecord>> results(racers);
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int i = 0; i < racers; ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      // Each racer proposes its own player id, p0 to p7. Which one wins is left open, so the
      // checks compare the results with each other and not with a fixed id.
      results[i] =
          storage->LoginDevice(Device("LS7Q2", "android", "phone", "p" + std::to_string(i), 100));
    });
  // The threads spin until this store, so their logins overlap instead of following the order in
  // which the threads were started.
  go = true;
  for (std::thread& t : threads) t.join();
  int created = 0;
  for (const auto& r : results) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->PlayerId, results[0]->PlayerId);
    // Created adds 0 or 1, so a sum of 1 means one racer reports the new account and the other
    // seven report an existing one.
    created += r->Created;
  }
  EXPECT_EQ(created, 1);
  // The same identifier of another kind or title is another account.
  EXPECT_NE(storage->LoginDevice(Device("LS7Q2", "ios", "phone", "q", 100)).PlayerId,
            results[0]->PlayerId);
  EXPECT_NE(storage->LoginDevice(Device("OTHER", "android", "phone", "r", 100)).PlayerId,
            results[0]->PlayerId);
}

TEST_P(StorageTest, SessionsLastUntilTheirExpiry) {
  storage->LoginDevice(Device("LS7Q2", "custom", "d1", "p1", 100));
  storage->AddSession("hash-a", "p1", 200);
  // The expiry is exclusive: a session expiring at 200 still answers at 199 and no longer at 200.
  EXPECT_EQ(storage->SessionPlayer("hash-a", 199), "p1");
  EXPECT_FALSE(storage->SessionPlayer("hash-a", 200));
  EXPECT_FALSE(storage->SessionPlayer("hash-b", 100));
  EXPECT_EQ(storage->RemoveExpiredSessions(250), 1);
  // Asked at 100, before the expiry of 200, so the time check alone would let the session through;
  // only its removal explains the empty answer.
  EXPECT_FALSE(storage->SessionPlayer("hash-a", 100)) << "removed for good";
}

TEST_P(StorageTest, LoginsCommittedTogetherKeepTheirOwnOutcomes) {
  const auto outcomes = storage->LoginDevices({
      Device("LS7Q2", "android", "phone", "p1", 100, "h1", 200),
      Device("LS7Q2", "android", "phone", "p2", 100, "h2", 200),  // the same new device
      Device("LS7Q2", "android", "other", "p3", 100, "h1", 200),  // a session already taken
      Device("LS7Q2", "ios", "phone", "p4", 100, "h4", 200),
  });
  ASSERT_EQ(outcomes.size(), 4u);
  // Guards the dereferences below. Index 2 is left out because that login has to fail: its hash h1
  // already belongs to the first login of the batch.
  ASSERT_TRUE(outcomes[0].Record && outcomes[1].Record && outcomes[3].Record);
  EXPECT_EQ(outcomes[0].Record->PlayerId, "p1");
  EXPECT_TRUE(outcomes[0].Record->Created);
  EXPECT_EQ(outcomes[1].Record->PlayerId, "p1") << "one account, made once";
  EXPECT_FALSE(outcomes[1].Record->Created);
  EXPECT_FALSE(outcomes[2].Record);
  EXPECT_FALSE(outcomes[2].Error.empty());
  EXPECT_EQ(storage->SessionPlayer("h2", 150), "p1");
  EXPECT_EQ(storage->SessionPlayer("h4", 150), "p4");
  EXPECT_EQ(storage->SessionPlayer("h1", 150), "p1") << "the failed login left the first's alone";
  // Had the failed login left its account p3 behind, this one would find it and report Created as
  // false.
  EXPECT_TRUE(storage->LoginDevice(Device("LS7Q2", "android", "other", "p5", 100)).Created)
      << "nothing of the failed login was kept";
}

TEST_P(StorageTest, ALoginIsDoneOnlyOnceItsSessionIsCommitted) {
  constexpr int Logins = 64;
  std::mutex mutex;
  std::condition_variable finished;
  int done = 0, seen = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < Logins; ++i)
    threads.emplace_back([&, i] {
      const std::string hash = "hash-" + std::to_string(i);
      storage->LoginDeviceLater(
          Device("LS7Q2", "android", "d" + std::to_string(i), "p" + std::to_string(i), 100, hash,
                 200),
          [&, hash](const Server::LoginOutcome& outcome) {
            // Another connection sees the session already: its transaction has committed.
            const bool committed = outcome.Record && storage->SessionPlayer(hash, 150).has_value();
            // Taken only after the session lookup, so callbacks do not hold the mutex during a
            // database read. It guards both counters.
            std::lock_guard lock(mutex);
            ++done;
            seen += committed;
            // Notified with the mutex held, so the test cannot see the last count and leave,
            // destroying the condition variable, while this call is still running.
            finished.notify_all();
          });
    });
  // Joining shows only that every login was handed in; the callbacks are waited for separately
  // below.
  for (std::thread& t : threads) t.join();
  std::unique_lock lock(mutex);
  // The predicate is checked before sleeping, so callbacks that finished earlier are not missed.
  // The time limit turns a lost callback into a failed count instead of a hang.
  finished.wait_for(lock, std::chrono::seconds(10), [&] { return done == Logins; });
  EXPECT_EQ(done, Logins);
  EXPECT_EQ(seen, Logins);
}

TEST_P(StorageTest, ALoginKeepsTheAccountsNewestSessionsAndOneCanBeEnded) {
  // All six logins happen at 100 and keep 4 sessions, with expiries rising from 200 to 205. The
  // fifth pushes out hash-0 and the sixth hash-1.
  for (int i = 0; i < 6; ++i)
    storage->LoginDevice(
        {"LS7Q2", "custom", "d1", "p1", 100, "hash-" + std::to_string(i), 200 + i, 4});
  // At 150 none of the six has expired, so a missing session was dropped by the limit: 6 made less
  // 4 kept leaves out indexes 0 and 1.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(storage->SessionPlayer("hash-" + std::to_string(i), 150).has_value(), i >= 2) << i;
  // A limit of 1 counts only the sessions of p2, so those of p1 must survive it.
  storage->LoginDevice(Device("LS7Q2", "custom", "d2", "p2", 100, "other", 300, 1));
  EXPECT_EQ(storage->SessionPlayer("hash-5", 150), "p1") << "another account's login ends none";
  EXPECT_TRUE(storage->EndSession("hash-5"));
  EXPECT_FALSE(storage->SessionPlayer("hash-5", 150));
  EXPECT_FALSE(storage->EndSession("hash-5")) << "already ended";
  EXPECT_EQ(storage->SessionPlayer("hash-4", 150), "p1");
}

TEST_P(StorageTest, StatisticsAndUserDataAreOverwrittenPerPlayerAndKeptApart) {
  for (const char* p : {"p1", "p2"}) storage->LoginDevice(Device("LS7Q2", "custom", p, p, 100));
  storage->PutStatistics("p1", {{"top_distance", 5}, {"level_power", 2}}, 100);
  // Names one statistic only: top_distance goes from 5 to -7, while level_power stays 2.
  storage->PutStatistics("p1", {{"top_distance", -7}}, 100);
  storage->PutStatistics("p2", {{"top_distance", 2147483647}}, 100);
  // Comparing vectors also checks the order: level_power comes first although it was written
  // second.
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

TEST_P(StorageTest, StatisticChangesAreKeptAndAJudgedUploadIsAllOrNothing) {
  storage->LoginDevice(Device("LS7Q2", "custom", "d1", "p1", 100));
  std::vector<Server::PlayerProgress> seen;
  // An empty string accepts the upload; other text refuses it and is what PutStatistics returns.
  // Each progress is kept to check what the judge was shown.
  const auto judge = [&](const Server::PlayerProgress& progress) {
    seen.push_back(progress);
    return std::string();
  };
  EXPECT_EQ(storage->PutStatistics("p1", {{"level_power", 2}, {"top_speed", 9}}, 110, judge), "");
  EXPECT_EQ(storage->PutStatistics("p1", {{"level_power", 2}, {"top_speed", 9}}, 120, judge), "");
  EXPECT_EQ(storage->PutStatistics("p1", {{"level_power", 3}}, 130, judge), "");
  // This judge records nothing, so the refused upload adds no entry to seen.
  EXPECT_EQ(storage->PutStatistics("p1", {{"level_power", 9}, {"top_speed", 1}}, 140,
                                   [](const auto&) { return std::string("no"); }),
            "no");
  storage->PutStatistics("p1", {{"top_speed", 10}}, 150, judge);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].AccountCreatedAt, 100);
  // The judge sees the state before the upload: the values sent at 110 first appear in the second
  // entry.
  EXPECT_TRUE(seen[0].Statistics.empty());
  EXPECT_EQ(seen[1].Statistics.at("top_speed"), 9);
  // Level power becomes 2 at 110, is repeated at 120, becomes 3 at 130 and is refused as 9 at 140,
  // which leaves two changes.
  const auto changes = std::vector<std::pair<std::int64_t, std::int32_t>>{{110, 2}, {130, 3}};
  EXPECT_EQ(seen[3].PowerChanges, changes) << "an unchanged value is no change, a refused none";
  EXPECT_EQ(storage->GetStatistic("p1", "level_power"), 3);
  EXPECT_EQ(storage->GetStatistic("p1", "top_speed"), 10);
}

TEST_P(StorageTest, TextThatLooksLikeSqlIsStoredAsText) {
  // The quote and parenthesis would end a literal and its value list if the text were pasted into
  // a statement.
  const std::string evil = "x'); DROP TABLE accounts; --";
  storage->LoginDevice(Device("LS7Q2", "custom", evil, "p1", 100));
  storage->PutUserData("p1", {{"currency_soft", evil}}, 1);
  EXPECT_EQ(storage->GetUserData("p1").at("currency_soft").Value, evil);
  // The same text must match the stored identifier, so the login returns p1 and the proposed p2
  // goes unused.
  EXPECT_EQ(storage->LoginDevice(Device("LS7Q2", "custom", evil, "p2", 100)).PlayerId, "p1");
}

LONGSHOT_ON_EACH_DATABASE(StorageTest);

}  // namespace
