// The game server's HTTP routes over Storage: device login, statistics, user data, the distance
// board, health and metrics. Each request is checked in this order: the address's rate limit,
// the session (401), the session's rate limit (429), the player in the path (403), the body
// (400), the rules (422). Handlers run on the HTTP library's worker threads. The boards' clock is
// the system's; with test faults on, POST /v1/test/clock pins it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/distance_bounds.h"
#include "server/metrics.h"
#include "server/security.h"
#include "server/storage.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace Server {

struct GameServerSettings {
  std::int64_t SessionSeconds = 30 * 24 * 3600;  // a session token's life
  RateLimit PerAddress{100, 200};                // requests per second, burst
  RateLimit PerSession{20, 60};
  /// Adds POST /v1/test/fail, which makes a route answer an error: for tests only.
  bool TestFaults = false;
  /// Serving a read replica: requests that write answer 503 (the load balancer sends them to the
  /// servers on the primary).
  bool ReadReplica = false;
  /// Web origins ("https://game.example.com") whose pages may call the server from a browser
  /// (CORS). None: browsers refuse every cross-origin call.
  std::vector<std::string> CorsOrigins;
};

class GameServer {
 public:
  GameServer(Storage& storage, const DistanceBounds& bounds, GameServerSettings settings);
  /// Registers every route, the body limit and the JSON error pages on `http`.
  void Install(httplib::Server& http);

  Metrics& GetMetrics() { return metrics; }

 private:
  using Handler = void (GameServer::*)(const httplib::Request&, httplib::Response&);
  void Route(httplib::Server& http, const char* method, const char* pattern,
             const std::string& name, Handler handler);

  void Login(const httplib::Request& request, httplib::Response& response);
  void PutStatistics(const httplib::Request& request, httplib::Response& response);
  void GetStatistics(const httplib::Request& request, httplib::Response& response);
  void PutUserData(const httplib::Request& request, httplib::Response& response);
  void GetUserData(const httplib::Request& request, httplib::Response& response);
  void SubmitScore(const httplib::Request& request, httplib::Response& response);
  void ReadBoard(const httplib::Request& request, httplib::Response& response);
  void Health(const httplib::Request& request, httplib::Response& response);
  void MetricsPage(const httplib::Request& request, httplib::Response& response);
  void SetFault(const httplib::Request& request, httplib::Response& response);
  /// Test seam: pins the boards' clock (which week it is, when a score was reached).
  void SetClock(const httplib::Request& request, httplib::Response& response);
  /// Seconds since 1970 UTC on the boards' clock: the system's unless a test pinned it.
  std::int64_t BoardNow() const;
  /// A browser's CORS preflight: may this origin send this method with these headers?
  void Preflight(const httplib::Request& request, httplib::Response& response);
  /// True when `origin` (the request's Origin header) is one of the allowed ones.
  bool AllowsOrigin(const std::string& origin) const;

  /// The session's player, or none with 401 / 429 already answered.
  std::optional<std::string> Authenticate(const httplib::Request& request,
                                          httplib::Response& response);
  /// Authenticate, then 403 unless the path's player is the session's.
  std::optional<std::string> AuthorisePlayer(const httplib::Request& request,
                                             httplib::Response& response);
  /// True (with the fault's status answered) when a test fault is set on `route`.
  bool TakeFault(const std::string& route, httplib::Response& response);

  Storage& storage;
  const DistanceBounds& bounds;
  GameServerSettings settings;
  RateLimiter addressLimiter;
  RateLimiter sessionLimiter;
  Metrics metrics;
  std::atomic<std::uint64_t> logins{0};
  std::atomic<std::int64_t> pinnedBoardNow{0};  // 0: the system clock
  std::mutex faultsMutex;
  std::map<std::string, std::pair<int, int>> faults;  // route -> (status, requests left)
};

}  // namespace Server
