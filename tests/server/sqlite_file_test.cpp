// The server's SQLite file as an operator keeps it: under unpaced writes from many players the
// write-ahead log stays bounded and empties once they pause, and `longshot-server --backup` copies
// a live file into one that another server reads the players back from.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "tests/server/server_support.h"

namespace {

using Clock = std::chrono::steady_clock;

long long FileBytes(const std::string& path) {
  struct stat file {};
  return stat(path.c_str(), &file) == 0 ? static_cast<long long>(file.st_size) : 0;
}

/// The WAL header's checkpoint sequence number, which SQLite advances each time the log is started
/// over from its beginning; nullopt while the file is empty or missing.
std::optional<std::uint32_t> LogGeneration(const std::string& wal) {
  std::ifstream file(wal, std::ios::binary);
  unsigned char header[16];
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
  return std::uint32_t{header[12]} << 24 | std::uint32_t{header[13]} << 16 |
         std::uint32_t{header[14]} << 8 | std::uint32_t{header[15]};
}

/// Runs `longshot-server ARGUMENTS`: its exit code and what it printed.
std::pair<int, std::string> RunServerCommand(const std::string& arguments) {
  return RunCommand(std::string(LONGSHOT_SERVER_BINARY) + " " + arguments);
}

TEST(SqliteFileTest, SustainedWritesKeepTheLogBoundedAndAPauseEmptiesIt) {
  ServerProcess server({"--rate-address", "0", "--rate-session", "0"});
  ASSERT_EQ(server.Failure(), "");
  const std::string wal = server.Database() + "-wal";
  constexpr int Writers = 16;
  std::vector<Session> sessions;
  for (int i = 0; i < Writers; ++i)
    sessions.push_back(*LoginDevice(server.Url(), "w" + std::to_string(i)));

  std::atomic<bool> writing{true};
  std::atomic<long> writes{0};
  long long largest = 0;
  std::vector<std::thread> writers;
  for (int i = 0; i < Writers; ++i)
    writers.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", server.Port());
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      const httplib::Headers auth = {{"Authorization", "Bearer " + sessions[i].token}};
      const std::string path = "/v1/players/" + sessions[i].playerId + "/data";
      for (long n = 0; writing; ++n) {
        const auto result =
            client.Put(path.c_str(), auth,
                       R"({"data":{"currency_soft":")" + std::to_string(n) +
                           R"(","unlocked_faces":")" + std::string(60, n % 2 ? '1' : '0') + "\"}}",
                       "application/json");
        if (result && result->status == 200) ++writes;
      }
    });
  // The writers go on until the log has been started over twice while they wrote (each time
  // after it grew to the keeper's restart size, so an unkept log would be far past the bound by
  // then), whatever the machine's speed; a keeper that never starts it over fails at the deadline.
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  std::optional<std::uint32_t> generation = LogGeneration(wal);
  int restarts = 0;
  while (restarts < 2 && Clock::now() < deadline) {
    largest = std::max(largest, FileBytes(wal));
    const std::optional<std::uint32_t> now = LogGeneration(wal);
    if (now && generation && *now != *generation) ++restarts;
    if (now) generation = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  writing = false;
  for (std::thread& t : writers) t.join();
  EXPECT_EQ(restarts, 2) << "the log was not started over under " << writes.load() << " writes";
  EXPECT_LT(largest, 64ll << 20) << "the log's largest size";
  const auto paused = Clock::now();
  while (FileBytes(wal) > (4 << 20) && Clock::now() - paused < std::chrono::seconds(3))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_LE(FileBytes(wal), 4 << 20) << "a pause empties the log" << server.Log();
}

TEST(SqliteFileTest, ABackupOfALiveFileHoldsEveryPlayerAndRefusesToOverwrite) {
  ServerProcess server;
  ASSERT_EQ(server.Failure(), "");
  const auto player = LoginDevice(server.Url(), "device-a");
  ASSERT_TRUE(player);
  ASSERT_EQ(Call(server.Url(), "PUT", "/v1/players/" + player->playerId + "/data",
                 R"({"data":{"currency_soft":"4321"}})", player->token)
                .status,
            200);
  TempDir folder;
  const std::string copy = (folder.Path() / "copy.db").string();
  const auto [code, printed] =
      RunServerCommand("--db '" + server.Database() + "' --backup '" + copy + "'");
  ASSERT_EQ(code, 0) << printed;
  EXPECT_EQ(server.Metric("connections_open"), 1) << "the live server went on meanwhile";

  const auto [again, refused] =
      RunServerCommand("--db '" + server.Database() + "' --backup '" + copy + "'");
  EXPECT_EQ(again, 1) << refused;
  EXPECT_NE(refused.find("backup to"), std::string::npos) << refused;

  ServerProcess restored({}, copy);
  ASSERT_EQ(restored.Failure(), "");
  const auto back = LoginDevice(restored.Url(), "device-a");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->playerId, player->playerId);
  EXPECT_FALSE(back->created);
  const HttpAnswer data =
      Call(restored.Url(), "GET", "/v1/players/" + back->playerId + "/data", "", back->token);
  EXPECT_EQ(data.body["data"]["currency_soft"]["value"], "4321");
}

}  // namespace
