// Test helpers for the game server: the real `longshot-server` started on a free loopback port
// with a fresh SQLite file (or a given database) and stopped at the end; a small HTTP caller for
// its routes; a raw socket for clients that break the rules; fresh PostgreSQL databases on the
// throwaway cluster that tools/with_postgres.sh starts (LONGSHOT_TEST_POSTGRES; tests skip
// PostgreSQL when it is not set).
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

struct ServerSettings {
  std::vector<std::string> Arguments;
  std::string Database;                         // empty: a fresh SQLite file in the server's folder
  std::string Binary = LONGSHOT_SERVER_BINARY;  // another build's server, for benchmarks
  /// Tests log in with custom identifiers, as the development tools do.
  bool DevLogin = true;
};

class ServerProcess {
 public:
  /// Starts the server on a fresh SQLite file in its own folder, or on `database` when given.
  explicit ServerProcess(std::vector<std::string> arguments = {}, std::string database = {});
  explicit ServerProcess(ServerSettings settings);
  /// Stops it (SIGTERM, then SIGKILL after 5 s) unless Stop did.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  /// Empty when the server is up, else why not (with what it printed).
  const std::string& Failure() const { return failure; }
  int Port() const { return port; }
  pid_t Pid() const { return pid; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
  /// The SQLite file it keeps, or the database it was given.
  const std::string& Database() const { return database; }
  /// What it printed so far.
  std::string Log() const;
  /// The requests the server counted for `route` with `status` (from its metrics page).
  int Count(const std::string& route, int status = 200) const;
  /// A line of its metrics page ("connections_refused_total{reason=\"address\"}"), or 0.
  long long Metric(const std::string& series) const;
  /// Its resident memory now and at its peak, in kB (from /proc; -1 when it is gone).
  long ResidentKilobytes() const;
  long PeakKilobytes() const;
  /// SIGTERM, then waits up to `seconds` for it to end: its exit code, or -1 when it had to be
  /// killed (or died of a signal).
  int Stop(double seconds = 15);
  /// SIGKILL, as a crash or a power-less stop would end it: nothing of its own runs after.
  void Kill();

 private:
  long StatusField(const char* field) const;

  TempDir folder;
  std::string database;
  std::string log;
  pid_t pid = -1;
  int port = 0;
  std::string failure;
};

/// A blocking TCP socket connected from `from` (a 127.x.y.z address) to the server at `port`, or
/// -1; with `timeoutSeconds`, connecting, sending and receiving each give up after that long.
int ConnectFrom(int port, const std::string& from, int timeoutSeconds = 0);

/// A plain TCP connection to the server for clients that do not play by HTTP's rules: it connects
/// from `from` (any 127.x.y.z address: loopback has them all, so a test can be many clients).
class RawConnection {
 public:
  RawConnection(int port, const std::string& from = "127.0.0.1");
  ~RawConnection();
  RawConnection(RawConnection&& other) noexcept;
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return socket >= 0; }
  /// Sends all of `bytes`; false when the server has closed the connection.
  bool Send(std::string_view bytes);
  /// What arrives within `seconds`, until the server closes or, when `until` is given, until
  /// what arrived holds it; Closed() then tells whether the server closed.
  std::string Receive(double seconds, std::string_view until = {});
  /// True once the server has closed (or reset) the connection.
  bool Closed() const { return closed; }

 private:
  int socket = -1;
  bool closed = false;
};

struct HttpAnswer {
  int status = 0;  // 0: no answer
  Json body;       // discarded when not JSON
  std::string retryAfter;
};

/// Calls the server at `url` (loopback only); `token` goes as the bearer header when not empty.
HttpAnswer Call(const std::string& url, const std::string& method, const std::string& path,
                const std::string& body = {}, const std::string& token = {});

/// Whether the server program at `binary` takes `option` (an older build may not).
bool ServerTakes(const std::string& binary, const std::string& option);

/// Runs the shell command `command` (stderr joined to stdout): its exit code (-1 when it did not
/// exit) and what it printed.
std::pair<int, std::string> RunCommand(const std::string& command);

struct Session {
  std::string playerId;
  std::string token;
  bool created = false;
};
/// Logs the custom device `deviceId` in (creating its account) with the game's title.
std::optional<Session> LoginDevice(const std::string& url, const std::string& deviceId);

/// Gives the device's account on `server` these statistics ([{"name", "value"}, ...]) and user
/// data ({key: text}), as an earlier install left them: the statistics straight into its database,
/// at the account's start (an upload of a high level on a new account is refused as progress no
/// player could have made yet). Empty when done, else what failed.
std::string SeedAccount(const ServerProcess& server, const std::string& deviceId,
                        const Json& statistics, const Json& data);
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
  const std::string& Name() const { return name; }
  /// Runs `sql` on the cluster's administration database (as its superuser).
  static void RunAsAdmin(const std::string& sql);
  static bool Available();

 private:
  std::string name;
  std::string uri;
};
