// longshot-server: the game's online backend. Opens (and migrates) the database, loads the
// distance bounds, serves HTTP until SIGINT or SIGTERM, then finishes the requests in flight,
// closes the database and exits 0.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "server/board_keeper.h"
#include "server/database.h"
#include "server/game_server.h"
#include "server/http_server.h"
#include "server/options.h"
#include "server/sqlite_connection.h"
#include "server/storage.h"

namespace {

/// The database target without a password: what the start-up line may show.
std::string Printable(const std::string& target) {
  const std::size_t scheme = target.find("://");
  const std::size_t at = target.rfind('@');
  if (scheme == std::string::npos || at == std::string::npos || at < scheme) return target;
  return target.substr(0, scheme + 3) + "***" + target.substr(at);
}

/// Every connection is a file: the soft limit (often 1024) is raised to the hard one, and the
/// connection limit kept below what is left after the database's and the process's own files.
std::size_t RaiseFileLimit(std::size_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  constexpr rlim_t Reserve = 256;
  const rlim_t usable = limit.rlim_cur > Reserve ? limit.rlim_cur - Reserve : limit.rlim_cur / 2;
  return std::min<std::size_t>(wanted, static_cast<std::size_t>(usable));
}

/// --backup: a consistent copy of a SQLite file, made while servers may be writing to it.
int Backup(const Server::Options& options) {
  if (options.Db.find("://") != std::string::npos) {
    std::fprintf(stderr,
                 "longshot-server: --backup copies SQLite files; back up PostgreSQL with pg_dump "
                 "(docs/SERVER.md)\n");
    return 2;
  }
  try {
    Server::BackupSqlite(options.Db, options.BackupTo);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "longshot-server: backup to %s: %s\n", options.BackupTo.c_str(),
                 failure.what());
    return 1;
  }
  std::printf("longshot-server: %s copied to %s\n", options.Db.c_str(), options.BackupTo.c_str());
  return 0;
}

/// --review, --review-accept, --review-reject: the scores that wait before the board shows them.
int Review(const Server::Options& options) {
  try {
    auto database = Server::OpenDatabase(options.Db, 1);
    Server::Storage storage(*database, !options.Game.ReadReplica);
    int missing = 0;
    for (const auto* players : {&options.ReviewAccept, &options.ReviewReject})
      for (const std::string& player : *players) {
        const bool show = players == &options.ReviewAccept;
        const int changed = storage.ReviewScores(player, show);
        std::printf("%s: %d score%s %s\n", player.c_str(), changed, changed == 1 ? "" : "s",
                    show ? "shown" : "removed");
        if (changed == 0) ++missing;
      }
    if (options.ReviewAccept.empty() && options.ReviewReject.empty()) {
      std::printf("%-10s %-18s %8s  %s\n", "board", "player", "score", "submitted (UTC)");
      for (const Server::HiddenScore& score : storage.HiddenScores()) {
        char when[32] = "";
        const std::time_t at = static_cast<std::time_t>(score.SubmittedAt);
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::gmtime(&at));
        std::printf("%-10s %-18s %8lld  %s\n", score.Board.c_str(), score.PlayerId.c_str(),
                    static_cast<long long>(score.Score), when);
      }
    }
    if (missing)
      std::fprintf(stderr, "longshot-server: %d of the players named have no score waiting\n",
                   missing);
    return missing ? 1 : 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "longshot-server: %s\n", failure.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Transactions allocate and free a few hundred kB at a time; without a higher threshold the
  // allocator hands the top of its heap back to the system after each and asks for it again
  // (a quarter of a login group's time went to brk).
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  std::string error;
  const std::optional<Server::Options> parsed =
      Server::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!parsed) {
    std::fprintf(stderr, "longshot-server: %s\n%s", error.c_str(), Server::Usage().c_str());
    return 2;
  }
  const Server::Options& options = *parsed;
  if (options.ShowHelp) {
    std::fputs(Server::Usage().c_str(), stdout);
    return 0;
  }
  if (options.ShowVersion) {
    std::puts(Server::VersionLine().c_str());
    return 0;
  }

  if (!options.BackupTo.empty()) return Backup(options);
  if (options.Review || !options.ReviewAccept.empty() || !options.ReviewReject.empty())
    return Review(options);

  Server::ProgressBounds bounds;
  if (!bounds.Load(options.ContentDirectory / Server::ProgressBounds::FileName, error)) {
    std::fprintf(stderr, "longshot-server: %s\n", error.c_str());
    return 1;
  }
  Server::HttpServerSettings http = options.Http;
  std::unique_ptr<Server::Database> database;
  std::unique_ptr<Server::Storage> storage;
  try {
    const bool postgres = options.Db.find("://") != std::string::npos;
    // SQLite's calls are CPU work: a few threads keep it busy, and more only wait for each other.
    // PostgreSQL's wait for the database: one thread per connection.
    http.WorkThreads =
        options.WorkThreads.value_or(postgres ? std::max<std::size_t>(options.Connections, 16) : 4);
    const std::size_t connections =
        options.Connections ? options.Connections : (postgres ? 16 : http.WorkThreads);
    database = Server::OpenDatabase(options.Db, connections);
    storage = std::make_unique<Server::Storage>(*database, !options.Game.ReadReplica);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "longshot-server: %s\n", failure.what());
    return 1;
  }

  Server::GameServer game(*storage, bounds, options.Game);
  // Read replicas take no writes: the primary's servers remove the old weeks' boards.
  std::optional<Server::BoardKeeper> keeper;
  if (!options.Game.ReadReplica) keeper.emplace(*storage);
  http.Limits.MaxConnections = RaiseFileLimit(http.Limits.MaxConnections);
  std::signal(SIGPIPE, SIG_IGN);  // a client gone mid-answer is an error return, not the end
  int port = 0;
  try {
    Server::HttpServer server(game, game.GetMetrics(), http);
    // However this block ends, the logins still waiting for their group are committed and
    // answered while the connections they answer still exist.
    struct LoginsFinisher {
      Server::Storage& storage;
      ~LoginsFinisher() { storage.FinishLogins(); }
    } loginsFinisher{*storage};
    port = server.Listen();
    if (options.Game.TestFaults)
      std::fprintf(stderr,
                   "longshot-server: test faults are on (POST /v1/test/fail); tests only\n");
    std::printf("longshot-server: listening on http://%s:%d (%s %s, schema version %d)\n",
                options.Http.Host.c_str(), port, database->Kind().c_str(),
                Printable(options.Db).c_str(), storage->SchemaVersion());
    std::fflush(stdout);
    server.Run();
    if (!server.FinishWork(http.Limits.StopDeadline)) {
      // A request stuck in the database: its transaction is left to the database to roll back.
      std::fprintf(stderr, "longshot-server: requests still running at the stop deadline\n");
      std::fflush(stdout);
      std::_Exit(1);
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "longshot-server: %s\n", failure.what());
    return 1;
  }
  keeper.reset();
  storage.reset();
  database.reset();
  std::printf("longshot-server: stopped\n");
  return 0;
}
