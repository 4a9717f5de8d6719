// The game server under attack from loopback: for each flood (slowloris, thousands of idle
// sockets, header floods, oversized chunked bodies, Range lists, too many connections from one
// address) a fresh server on a fresh SQLite file, 64 ordinary players reading and writing at 10
// requests per second each on their own kept-alive connections, and the flood running beside them
// from other loopback addresses for the whole phase. Prints the players' requests per second, p50
// and p99 latency and failures, the server's peak resident memory, and what the flood met. Asserts
// nothing. `--server PATH` measures another build's server the same way (an older one, say).
//
//   server_abuse_bench [--server PATH] [--seconds S (default 12)] [--only NAME]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/server/server_support.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Players = 64;
constexpr double PlayerRate = 10;  // requests per second each

/// A blocking TCP socket from `from` to the server, or -1.
int Connect(int port, const std::string& from) { return ConnectFrom(port, from, 5); }

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

/// True when the server has closed `fd` (a read would end or fail).
bool ClosedByServer(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  char byte;
  return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

/// Reads until the server closes (or 5 s pass); the bytes read.
std::size_t ReadToEnd(int fd) {
  std::size_t total = 0;
  char chunk[16384];
  for (;;) {
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return total;
    total += static_cast<std::size_t>(n);
  }
}

std::string From(int a, int b) { return "127.0." + std::to_string(a) + "." + std::to_string(b); }

/// A flood's threads and what they met.
struct Flood {
  std::atomic<bool> stop{false};
  std::atomic<long> connections{0}, refused{0}, largest{0};
  std::vector<std::thread> threads;
  void Join() {
    stop = true;
    for (std::thread& t : threads) t.join();
  }
};

using FloodStart = std::function<void(int port, Flood& flood)>;

/// `count` sockets that send a request's head one byte every `pause`.
FloodStart Slowloris(int count, std::chrono::milliseconds pause) {
  return [=](int port, Flood& flood) {
    flood.threads.emplace_back([=, &flood] {
      const std::string head = "GET /v1/health HTTP/1.1\r\nHost: x\r\nX-Slow: ";
      std::vector<int> sockets(count, -1);
      std::vector<std::size_t> at(count, 0);
      while (!flood.stop) {
        for (int i = 0; i < count; ++i) {
          if (sockets[i] >= 0 && ClosedByServer(sockets[i])) {
            close(sockets[i]);
            sockets[i] = -1;
          }
          if (sockets[i] < 0 && (sockets[i] = Connect(port, From(0, 2))) >= 0) ++flood.connections;
          if (sockets[i] >= 0) SendAll(sockets[i], std::string(1, head[at[i]++ % head.size()]));
        }
        for (auto waited = std::chrono::milliseconds(0); waited < pause && !flood.stop;
             waited += std::chrono::milliseconds(50))
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      for (int fd : sockets)
        if (fd >= 0) close(fd);
    });
  };
}

/// `count` sockets that send nothing, the i-th from `address(i)`, each opened again when the
/// server closes it; with `countClosed`, every close by the server counts as refused.
FloodStart HeldOpen(int count, std::string (*address)(int), bool countClosed) {
  return [=](int port, Flood& flood) {
    flood.threads.emplace_back([=, &flood] {
      std::vector<int> sockets(count, -1);
      while (!flood.stop) {
        for (int i = 0; i < count && !flood.stop; ++i) {
          if (sockets[i] >= 0 && ClosedByServer(sockets[i])) {
            close(sockets[i]);
            sockets[i] = -1;
            if (countClosed) ++flood.refused;
          }
          if (sockets[i] < 0 && (sockets[i] = Connect(port, address(i))) >= 0) ++flood.connections;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      for (int fd : sockets)
        if (fd >= 0) close(fd);
    });
  };
}

/// `count` sockets that send nothing, 250 per address (under the server's per-address cap), each
/// opened again when the server closes it.
FloodStart Idle(int count) {
  return HeldOpen(
      count, [](int i) { return From(1, 1 + i / 250); }, false);
}

/// `count` connections that each send `start` and then `piece` without end, again and again.
FloodStart Endless(int count, int address, std::string start, std::string piece) {
  return [=](int port, Flood& flood) {
    for (int i = 0; i < count; ++i)
      flood.threads.emplace_back([=, &flood] {
        while (!flood.stop) {
          const int fd = Connect(port, From(0, address));
          if (fd < 0) continue;
          ++flood.connections;
          long sent = 0;  // until the server cuts the connection (or 64 MB went)
          if (SendAll(fd, start))
            while (!flood.stop && sent < (64 << 20) && SendAll(fd, piece))
              sent += static_cast<long>(piece.size());
          close(fd);
        }
      });
  };
}

/// `count` connections asking for the metrics page with 2,000 ranges, one after another.
FloodStart Ranges(int count) {
  return [=](int port, Flood& flood) {
    std::string ranges = "bytes=0-";
    for (int i = 1; i < 2000; ++i) ranges += ",0-";
    const std::string request =
        "GET /metrics HTTP/1.1\r\nHost: x\r\nRange: " + ranges + "\r\nConnection: close\r\n\r\n";
    for (int i = 0; i < count; ++i)
      flood.threads.emplace_back([=, &flood] {
        while (!flood.stop) {
          const int fd = Connect(port, From(0, 5));
          if (fd < 0) continue;
          ++flood.connections;
          const long answer = SendAll(fd, request) ? static_cast<long>(ReadToEnd(fd)) : 0;
          long largest = flood.largest;
          while (answer > largest && !flood.largest.compare_exchange_weak(largest, answer)) {
          }
          close(fd);
        }
      });
  };
}

/// `count` connections held open from one address; those the server closes at once are counted.
FloodStart OneAddress(int count) {
  return HeldOpen(
      count, [](int) { return From(0, 6); }, true);
}

struct Scenario {
  const char* name;
  std::vector<FloodStart> floods;
};

struct PlayerFigures {
  double perSecond = 0, p50 = 0, p99 = 0;
  long failures = 0;
};

double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

/// The players' phase: each reads its statistics and writes its user data in turn, paced.
PlayerFigures Play(const ServerProcess& server, const std::vector<Session>& sessions,
                   double seconds) {
  std::vector<std::vector<double>> latencies(sessions.size());
  std::atomic<long> failures{0};
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  std::vector<std::thread> threads;
  for (std::size_t c = 0; c < sessions.size(); ++c)
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server.Port());
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);  // as the game's client: a PUT's body goes out at once
      client.set_connection_timeout(5);
      client.set_read_timeout(5);
      client.set_write_timeout(5);
      const httplib::Headers headers = {{"Authorization", "Bearer " + sessions[c].token}};
      const std::string base = "/v1/players/" + sessions[c].playerId;
      const auto period = std::chrono::duration<double>(1.0 / PlayerRate);
      auto next = start + std::chrono::duration_cast<Clock::duration>(period * (c % 10) / 10.0);
      for (int n = 0; next < end && Clock::now() < end; ++n) {
        std::this_thread::sleep_until(next);
        next += std::chrono::duration_cast<Clock::duration>(period);
        const auto before = Clock::now();
        const httplib::Result result =
            n % 2 ? client.Put((base + "/data").c_str(), headers,
                               R"({"data":{"currency_soft":")" + std::to_string(n) + "\"}}",
                               "application/json")
                  : client.Get((base + "/statistics").c_str(), headers);
        latencies[c].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        if (!result || result->status != 200) ++failures;
      }
    });
  for (std::thread& t : threads) t.join();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  PlayerFigures f;
  f.perSecond = static_cast<double>(all.size()) / seconds;
  f.p50 = Percentile(all, 0.5);
  f.p99 = Percentile(all, 0.99);
  f.failures = failures;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = LONGSHOT_SERVER_BINARY, only;
  double seconds = 12;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--server") == 0) binary = argv[i + 1];
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
  }
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);

  const std::string kilobyte(1000, 'a');
  const std::vector<Scenario> scenarios = {
      {"none", {}},
      {"slowloris 64", {Slowloris(64, std::chrono::milliseconds(3000))}},
      {"idle 3000", {Idle(3000)}},
      {"slowloris 64 + idle 3000", {Slowloris(64, std::chrono::milliseconds(3000)), Idle(3000)}},
      {"header flood 32",
       {Endless(32, 3, "GET /v1/health HTTP/1.1\r\nHost: x\r\n", "X-Flood: " + kilobyte + "\r\n")}},
      {"chunked 64 MB x8",
       {Endless(8, 4,
                "PUT /v1/players/x/statistics HTTP/1.1\r\nHost: x\r\n"
                "Transfer-Encoding: chunked\r\nContent-Type: application/json\r\n\r\n",
                "1000\r\n" + std::string(4096, '1') + "\r\n")}},
      {"ranges 2000 x8", {Ranges(8)}},
      {"one address 1000", {OneAddress(1000)}},
  };
  const std::vector<std::string> arguments = {"--rate-address", "0"};
  const bool devLogin = ServerTakes(binary, "--allow-dev-login");
  std::printf("server %s; %d players at %.0f requests/s each, %.0f s per flood\n", binary.c_str(),
              Players, PlayerRate, seconds);
  std::printf("%-26s %8s %8s %8s %7s %9s  %s\n", "flood", "per s", "p50 ms", "p99 ms", "failed",
              "peak MB", "the flood met");
  for (const Scenario& scenario : scenarios) {
    if (!only.empty() && only != scenario.name) continue;
    ServerProcess server(ServerSettings{arguments, {}, binary, devLogin});
    if (!server.Failure().empty()) {
      std::printf("%s: %s\n", scenario.name, server.Failure().c_str());
      return 1;
    }
    std::vector<Session> sessions;
    for (int c = 0; c < Players; ++c)
      if (auto s = LoginDevice(server.Url(), "abuse-" + std::to_string(c))) sessions.push_back(*s);
    Flood flood;
    for (const FloodStart& start : scenario.floods) start(server.Port(), flood);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the flood takes hold first
    const PlayerFigures f = Play(server, sessions, seconds);
    const double peak = static_cast<double>(server.PeakKilobytes()) / 1024.0;
    flood.Join();
    std::string met = std::to_string(flood.connections.load()) + " connections";
    if (flood.largest > 0) met += ", largest answer " + std::to_string(flood.largest) + " bytes";
    if (flood.refused) met += ", " + std::to_string(flood.refused.load()) + " closed at once";
    std::printf("%-26s %8.0f %8.2f %8.2f %7ld %9.1f  %s\n", scenario.name, f.perSecond, f.p50,
                f.p99, f.failures + (Players - static_cast<long>(sessions.size())), peak,
                met.c_str());
    std::fflush(stdout);
  }
  return 0;
}
