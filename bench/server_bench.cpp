// The game server under load: 64 concurrent clients on loopback, each with its own kept-alive
// connection, against the real `longshot-server` on a fresh SQLite file and, when a PostgreSQL
// cluster is at hand (LONGSHOT_TEST_POSTGRES, e.g. through tools/with_postgres.sh), on a fresh
// PostgreSQL database. For each kind of request: requests per second, p50 and p99 latency. The
// board's requests run on a board of 1,000,000 seeded scores (all time and this week, distances
// spread evenly from 0 to 3,550, every player named and flagged), the clients' own among them.
// Rate limits are switched off for the run (they would cap one loopback address). Prints figures;
// asserts nothing. On SQLite it also prints the largest size the write-ahead log reached in each
// phase, and its size after a second's pause at the end. `--server PATH` measures another build's
// server the same way (an older one, run beside this one); `--only WORD` runs the phases whose
// name holds WORD (`--only write` with 60 s per phase: a sustained write run).
//
// `--scores N` seeds another number of scores.
//
//   server_bench [seconds per phase, default 3] [--server PATH] [--only WORD] [--scores N]
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/board_week.h"
#include "server/database.h"
#include "server/storage.h"
#include "tests/server/server_support.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Clients = 64;

// RunPhase calls request from all client threads at once, so it may only read shared state or
// change state that is atomic or belongs to client c. n counts that client's requests from 0 and
// starts again in each phase.
struct Phase {
  const char* name;
  // One request by client `c` (its session in `sessions[c]`); true when the server answered 200.
  std::function<bool(httplib::Client&, int c, int n)> request;
};

struct Figures {
  double perSecond = 0, p50 = 0, p99 = 0;
  long failures = 0;
  double largestLogMb = 0;  // the SQLite WAL's, sampled every 20 ms
};

double FileMegabytes(const std::string& path) {
  struct stat file {};
  return stat(path.c_str(), &file) == 0 ? static_cast<double>(file.st_size) / (1 << 20) : 0;
}

// Sorts the caller's vector in place and takes the element at the rank rounded down, without
// interpolating. With 200 values and p = 0.99, 0.99 * 199 = 197.01 gives index 197.
double Percentile(std::vector<double>& values, double p) {
  // Besides having nothing to report, an empty vector would make size() - 1 wrap around.
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

/// `wal`: the SQLite WAL to watch (none on PostgreSQL).
Figures RunPhase(int port, const Phase& phase, double seconds, const std::string& wal) {
  std::vector<std::vector<double>> latencies(Clients);
  std::atomic<long> failures{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  for (int c = 0; c < Clients; ++c)
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(10);
      while (!go) std::this_thread::yield();
      for (int n = 0; Clock::now() < end; ++n) {
        const auto before = Clock::now();
        if (!phase.request(client, c, n)) ++failures;
        latencies[c].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - before).count());
      }
    });
  go = true;
  double largestLog = 0;
  if (!wal.empty())
    while (Clock::now() < end) {
      largestLog = std::max(largestLog, FileMegabytes(wal));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  for (std::thread& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  Figures f;
  f.perSecond = static_cast<double>(all.size()) / elapsed;
  f.p50 = Percentile(all, 0.5);
  f.p99 = Percentile(all, 0.99);
  f.failures = failures;
  f.largestLogMb = largestLog;
  return f;
}

/// Fills the board of `target` (migrated here) with `players` accounts, each with a name, a flag
/// and a score on the all-time board and this week's, and the bench's clients ("bench-<c>") among
/// them with a record and power to spare and a score of 100; prints how long it took.
void SeedBoard(const char* kind, const std::string& target, int players) {
  const auto start = Clock::now();
  auto database = Server::OpenDatabase(target, 1);
  Server::Storage storage(*database);
  const bool postgres = kind[0] == 'p';
  const Server::BoardWeek week =
      Server::WeekOf(std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count());
  const std::string weekly = Server::WeeklyBoard("distance", week);
  // Each database's own way of counting rows out and drawing a distance.
  const std::string series =
      postgres ? "SELECT i FROM generate_series(0, " + std::to_string(players - 1) + ") AS n(i)"
               : "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     std::to_string(players - 1) + ") SELECT i FROM n";
  const std::string id = postgres ? "'seed' || lpad(i::text, 12, '0')" : "printf('seed%012d', i)";
  const std::string distance = postgres ? "floor(random() * 3551)::bigint" : "abs(random()) % 3551";
  const std::string flag =
      "CASE i % 4 WHEN 0 THEN 'NL' WHEN 1 THEN 'SWE' WHEN 2 THEN 'FR' ELSE 'IT' END";
  Server::Database::Lease connection = database->Borrow();
  connection->RunScript(
      "INSERT INTO accounts (player_id, title, kind, device_id, created_at) SELECT " + id +
      ", 'LS7Q2', 'custom', 'seed-' || i, 1700000000 FROM (" + series +
      ") s;"
      "INSERT INTO user_data (player_id, data_key, value, updated_at) SELECT " +
      id + ", 'player_name', 'Player' || i, 1700000000 FROM (" + series +
      ") s;"
      "INSERT INTO user_data (player_id, data_key, value, updated_at) SELECT " +
      id + ", 'country', " + flag + ", 1700000000 FROM (" + series +
      ") s;"
      "INSERT INTO scores (board, player_id, score, updated_at, hidden) SELECT 'distance', " +
      id + ", " + distance + ", 1700000000 + i, 0 FROM (" + series +
      ") s;"
      "INSERT INTO scores (board, player_id, score, updated_at, hidden) SELECT '" +
      weekly + "', player_id, score, updated_at, 0 FROM scores WHERE board = 'distance';");
  for (int c = 0; c < Clients; ++c) {
    const std::string player = "bench" + std::to_string(c);
    connection->RunScript(
        "INSERT INTO accounts (player_id, title, kind, device_id, created_at) VALUES ('" + player +
        "', 'LS7Q2', 'custom', 'bench-" + std::to_string(c) +
        "', 1700000000);"
        "INSERT INTO statistics (player_id, name, value) VALUES ('" +
        player + "', 'top_distance', 3550), ('" + player +
        "', 'level_power', 99);"
        "INSERT INTO scores (board, player_id, score, updated_at, hidden) VALUES ('distance', '" +
        player + "', 100, 1800000000, 0), ('" + weekly + "', '" + player +
        "', 100, 1800000000, 0);");
  }
  connection->RunScript(
      "INSERT INTO score_counts (board, score, players) "
      "SELECT board, score, COUNT(*) FROM scores WHERE hidden = 0 GROUP BY board, score;"
      "INSERT INTO score_buckets (board, bucket, players) "
      "SELECT board, score / 64, SUM(players) FROM score_counts GROUP BY board, score / 64;"
      // The week's real end: the server's keeper removes a week's board once it is long over.
      "INSERT INTO weekly_boards (board, ends_at) VALUES ('" +
      weekly + "', " + std::to_string(week.EndsAt) +
      ");"
      "ANALYZE;");
  // A board after months of play, not one loaded a moment ago: PostgreSQL's rows all visible,
  // SQLite's log checkpointed into the file.
  connection->RunScript(postgres ? "VACUUM (FREEZE, ANALYZE);"
                                 : "PRAGMA wal_checkpoint(TRUNCATE);");
  std::printf("%-10s %d scores on each board seeded in %.0f s\n", kind, players + Clients,
              std::chrono::duration<double>(Clock::now() - start).count());
}

void Bench(const std::string& binary, const char* kind, std::string database, double seconds,
           const std::string& only, int players) {
  // The board's requests read a board of a million scores, seeded before the server starts.
  TempDir folder;
  if (database.empty()) database = (folder.Path() / "bench.db").string();
  SeedBoard(kind, database, players);
  // The work threads' defaults (SQLite 4, PostgreSQL one per database connection) fit the load.
  std::vector<std::string> arguments = {"--rate-address", "0", "--rate-session", "0"};
  const bool eventDriven = ServerTakes(binary, "--io-threads");
  if (kind[0] == 'p') arguments.insert(arguments.end(), {"--db-connections", "32"});
  // A thread-per-connection server needs a thread for each client's kept-alive connection.
  if (!eventDriven)
    arguments.insert(arguments.end(),
                     {"--threads", "96", "--db-connections", kind[0] == 's' ? "96" : "32"});
  ServerProcess server(
      ServerSettings{arguments, database, binary, ServerTakes(binary, "--allow-dev-login")});
  if (!server.Failure().empty()) {
    std::printf("%s: %s\n", kind, server.Failure().c_str());
    return;
  }
  const int port = server.Port();
  // One signed-in player per client for the player requests, signed in again after the login
  // phases (whose thousands of logins of each device end its older sessions).
  std::vector<Session> sessions(Clients);
  const auto signIn = [&] {
    for (int c = 0; c < Clients; ++c)
      sessions[c] = *LoginDevice(server.Url(), "bench-" + std::to_string(c));
  };
  signIn();
  // Each client reads both boards once before the clock runs: the first reads of a board just
  // loaded bring its pages into memory.
  for (int c = 0; c < Clients; ++c)
    for (const char* period : {"all", "week"}) {
      httplib::Client http("127.0.0.1", port);
      const std::string path = std::string("/v1/boards/distance?top=50&around=5&period=") + period;
      const httplib::Result read =
          http.Get(path.c_str(), {{"Authorization", "Bearer " + sessions[c].token}});
      if (c > 0) continue;
      // What the clients' reads hold: the top rows, the client's place and its neighbours.
      const Json page = read && read->status == 200 ? Json::parse(read->body) : Json();
      const bool own = page.is_object() && page["own"].is_object();
      std::printf("%-10s board %-4s read: %zu top rows, own rank %d, %zu around\n", kind, period,
                  page.is_object() ? page["top"].size() : 0,
                  own ? page["own"]["rank"].get<int>() : 0,
                  page.is_object() ? page["around"].size() : 0);
    }
  const auto headers = [&](int c) {
    return httplib::Headers{{"Authorization", "Bearer " + sessions[c].token}};
  };
  // The seven statistics of a save after a new record: the distance rises with every write (a
  // record never falls on the server) from the seeded 3,550, the power stays the seeded 99.
  const auto stats = [](int n) {
    return R"({"statistics":[{"name":"top_distance","value":)" + std::to_string(3550 + n) +
           R"(},{"name":"top_height","value":20},{"name":"top_speed","value":31},)"
           R"({"name":"top_accuracy","value":4},{"name":"level_power","value":99},)"
           R"({"name":"level_bounce","value":1},{"name":"level_player","value":0}]})";
  };
  const std::string data =
      R"({"data":{"currency_soft":"12345","currency_hard":"7","unlocked_clothing":)"
      R"("1100000000000000","unlocked_football":"1000000000000000","unlocked_faces":)"
      R"("1010000000000000"}})";
  std::atomic<int> reported{0};
  const auto ok = [&](const httplib::Result& r) {
    if (r && r->status == 200) return true;
    if (reported++ < 3)  // the first few failures say what they were
      std::printf("  failed: %s\n", r ? (std::to_string(r->status) + " " + r->body).c_str()
                                      : httplib::to_string(r.error()).c_str());
    return false;
  };
  const std::vector<Phase> phases = {
      {"login (new device)",
       [&](httplib::Client& http, int c, int n) {
         const std::string body = R"({"title":"LS7Q2","kind":"custom","device_id":"new-)" +
                                  std::to_string(c) + "-" + std::to_string(n) +
                                  R"(","create":true})";
         return ok(http.Post("/v1/login", body, "application/json"));
       }},
      {"login (returning)",
       [&](httplib::Client& http, int c, int) {
         const std::string body = R"({"title":"LS7Q2","kind":"custom","device_id":"bench-)" +
                                  std::to_string(c) + R"(","create":true})";
         return ok(http.Post("/v1/login", body, "application/json"));
       }},
      {"statistics write",
       [&](httplib::Client& http, int c, int n) {
         const std::string path = "/v1/players/" + sessions[c].playerId + "/statistics";
         return ok(http.Put(path.c_str(), headers(c), stats(n), "application/json"));
       }},
      {"statistics read",
       [&](httplib::Client& http, int c, int) {
         const std::string path = "/v1/players/" + sessions[c].playerId + "/statistics";
         return ok(http.Get(path.c_str(), headers(c)));
       }},
      {"user data write",
       [&](httplib::Client& http, int c, int) {
         const std::string path = "/v1/players/" + sessions[c].playerId + "/data";
         return ok(http.Put(path.c_str(), headers(c), data, "application/json"));
       }},
      {"user data read",
       [&](httplib::Client& http, int c, int) {
         const std::string path = "/v1/players/" + sessions[c].playerId + "/data";
         return ok(http.Get(path.c_str(), headers(c)));
       }},
      // What the board screen asks: the top 50 and the player's five above and below.
      {"board, all time",
       [&](httplib::Client& http, int c, int) {
         return ok(http.Get("/v1/boards/distance?period=all&top=50&around=5", headers(c)));
       }},
      {"board, this week",
       [&](httplib::Client& http, int c, int) {
         return ok(http.Get("/v1/boards/distance?period=week&top=50&around=5", headers(c)));
       }},
      // Each a new best of its player on both boards (the counts change with it).
      {"score (new best)",
       [&](httplib::Client& http, int c, int n) {
         const std::string body = R"({"score":)" + std::to_string(101 + n % 3449) + "}";
         return ok(http.Post("/v1/boards/distance/scores", headers(c), body, "application/json"));
       }},
  };
  const std::string wal = kind[0] == 's' ? database + "-wal" : "";
  bool signedInAgain = false;
  for (const Phase& phase : phases) {
    const std::string name = phase.name;
    if (name.find(only) == std::string::npos) continue;
    if (name.rfind("login", 0) != 0 && !signedInAgain) {
      signIn();
      signedInAgain = true;
    }
    const Figures f = RunPhase(port, phase, seconds, wal);
    std::printf("%-10s %-20s %10.0f %9.2f %9.2f %9ld", kind, phase.name, f.perSecond, f.p50, f.p99,
                f.failures);
    if (!wal.empty()) std::printf(" %10.1f", f.largestLogMb);
    std::printf("\n");
    std::fflush(stdout);
  }
  if (!wal.empty()) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("%-10s WAL after a 1 s pause: %.1f MB\n", kind, FileMegabytes(wal));
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3.0;
  std::string binary = LONGSHOT_SERVER_BINARY;
  std::string only;
  int players = 1'000'000;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--server" && i + 1 < argc)
      binary = argv[++i];
    else if (std::string(argv[i]) == "--only" && i + 1 < argc)
      only = argv[++i];
    else if (std::string(argv[i]) == "--scores" && i + 1 < argc)
      players = std::atoi(argv[++i]);
    else
      seconds = std::atof(argv[i]);
  }
  std::printf("server %s; %d concurrent loopback clients, %.1f s per phase\n", binary.c_str(),
              Clients, seconds);
  std::printf("%-10s %-20s %10s %9s %9s %9s %10s\n", "database", "request", "per s", "p50 ms",
              "p99 ms", "failed", "WAL max MB");
  Bench(binary, "sqlite", {}, seconds, only, players);
  if (PostgresDatabase::Available()) {
    PostgresDatabase postgres;
    Bench(binary, "postgresql", postgres.Uri(), seconds, only, players);
  } else {
    std::printf("postgresql: skipped (run through tools/with_postgres.sh)\n");
  }
  return 0;
}
