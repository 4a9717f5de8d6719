// Test helpers for the game server: the real `longshot-server` started on a free loopback port
// with a fresh SQLite file (or a given database) and stopped at the end; a small HTTP caller for
// its routes; fresh PostgreSQL databases on the throwaway cluster that tools/with_postgres.sh
// starts (LONGSHOT_TEST_POSTGRES; tests skip PostgreSQL when it is not set).
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "tests/support/game_runs.h"
#include "tests/test_support.h"

class ServerProcess {
 public:
  /// Starts the server on a fresh SQLite file in its own folder, or on `database` when given.
  explicit ServerProcess(std::vector<std::string> arguments = {}, std::string database = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  /// Empty when the server is up, else why not (with what it printed).
  const std::string& Failure() const { return failure; }
  int Port() const { return port; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
  /// The requests the server counted for `route` with `status` (from its metrics page).
  int Count(const std::string& route, int status = 200) const;

 private:
  TempDir folder;
  pid_t pid = -1;
  int port = 0;
  std::string failure;
};

struct HttpAnswer {
  int status = 0;  // 0: no answer
  Json body;       // discarded when not JSON
  std::string retryAfter;
};

/// Calls the server at `url` (loopback only); `token` goes as the bearer header when not empty.
HttpAnswer Call(const std::string& url, const std::string& method, const std::string& path,
                const std::string& body = {}, const std::string& token = {});

struct Session {
  std::string playerId;
  std::string token;
  bool created = false;
};
/// Logs the custom device `deviceId` in (creating its account) with the game's title.
std::optional<Session> LoginDevice(const std::string& url, const std::string& deviceId);

/// Gives the device's account these statistics ([{"name", "value"}, ...]) and user data
/// ({key: text}), as an earlier install left them. Empty when done, else what failed.
std::string SeedAccount(const std::string& url, const std::string& deviceId, const Json& statistics,
                        const Json& data);
/// What the server holds for the device: {"playerId", "statistics": {name: value}, "data": {key:
/// text}} (null when it cannot log in).
Json HeldFor(const std::string& url, const std::string& deviceId);

/// World options for a GameSceneFixture whose game logs in to the server at `url` as the
/// development device `deviceId`, as the desktop does with --backend and --device-id; give the
/// fixture ERuntimePlatform::EDITOR, the platform that logs in with it.
std::function<void(GameWorldOptions&)> OnlineAs(const std::string& url,
                                                const std::string& deviceId);

/// A fresh, empty PostgreSQL database on the test cluster (dropped at the end), or an empty URI
/// when no cluster is configured.
class PostgresDatabase {
 public:
  PostgresDatabase();
  ~PostgresDatabase();
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;
  const std::string& Uri() const { return uri; }
  static bool Available();

 private:
  std::string name;
  std::string uri;
};
