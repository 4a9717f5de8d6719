// longshot-server: the game's online backend. Opens (and migrates) the database, loads the
// distance bounds, serves HTTP until SIGINT or SIGTERM.
#include <httplib.h>

#include <sys/socket.h>

#include <csignal>
#include <optional>
#include <cstdio>
#include <thread>

#include "server/board_keeper.h"
#include "server/database.h"
#include "server/game_server.h"
#include "server/options.h"

namespace {
httplib::Server* running = nullptr;
extern "C" void StopOnSignal(int) {
  if (running) running->stop();
}

/// The database target without a password: what the start-up line may show.
std::string Printable(const std::string& target) {
  const std::size_t scheme = target.find("://");
  const std::size_t at = target.rfind('@');
  if (scheme == std::string::npos || at == std::string::npos || at < scheme) return target;
  return target.substr(0, scheme + 3) + "***" + target.substr(at);
}
}  // namespace

int main(int argc, char** argv) {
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

  Server::DistanceBounds bounds;
  if (!bounds.Load(options.ContentDirectory / Server::DistanceBounds::FileName, error)) {
    std::fprintf(stderr, "longshot-server: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<Server::Database> database;
  std::unique_ptr<Server::Storage> storage;
  try {
    const bool postgres = options.Db.find("://") != std::string::npos;
    const std::size_t connections =
        options.Connections ? options.Connections : (postgres ? 16 : options.Threads);
    database = Server::OpenDatabase(options.Db, connections);
    storage = std::make_unique<Server::Storage>(*database, !options.Game.ReadReplica);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "longshot-server: %s\n", failure.what());
    return 1;
  }

  Server::GameServer game(*storage, bounds, options.Game);
  // Read replicas take no writes: the primary's servers remove the old weeks.
  std::optional<Server::BoardKeeper> keeper;
  if (!options.Game.ReadReplica) keeper.emplace(*storage);
  httplib::Server http;
  const std::size_t threads = options.Threads;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http.set_keep_alive_timeout(5);
  // A phone keeps its connection for the whole session: no cap on its requests, and no Nagle
  // delay between a response's header and body writes.
  http.set_keep_alive_max_count(1000000);
  http.set_tcp_nodelay(true);
  http.set_read_timeout(10);
  http.set_write_timeout(10);
  game.Install(http);
  // The library listens with a backlog of 5, too few for many phones connecting at once; the
  // listening socket is kept here so its backlog can be raised once it listens.
  int listening = -1;
  http.set_socket_options([&listening](int socket) {
    httplib::default_socket_options(socket);
    listening = socket;
  });

  int port = options.Port;
  if (port == 0) {
    port = http.bind_to_any_port(options.Host);
  } else if (!http.bind_to_port(options.Host, port)) {
    port = -1;
  }
  if (port >= 0 && listening >= 0) ::listen(listening, SOMAXCONN);
  if (port < 0) {
    std::fprintf(stderr, "longshot-server: cannot listen on %s:%d\n", options.Host.c_str(),
                 options.Port);
    return 1;
  }
  if (options.Game.TestFaults)
    std::fprintf(stderr, "longshot-server: test faults are on (POST /v1/test/fail); tests only\n");
  std::printf("longshot-server: listening on http://%s:%d (%s %s, schema version %d)\n",
              options.Host.c_str(), port, database->Kind().c_str(), Printable(options.Db).c_str(),
              storage->SchemaVersion());
  std::fflush(stdout);

  running = &http;
  std::signal(SIGPIPE, SIG_IGN);  // a client gone mid-answer is an error return, not the end
  std::signal(SIGINT, StopOnSignal);
  std::signal(SIGTERM, StopOnSignal);
  const bool served = http.listen_after_bind();
  running = nullptr;
  std::printf("longshot-server: stopped\n");
  return served || !http.is_running() ? 0 : 1;
}
