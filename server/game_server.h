// The game server's HTTP routes over Storage: device login, statistics, user data, the distance
// board, health and metrics. Each request is checked in this order: the address's rate limit,
// the session (401), the session's rate limit (429), the player in the path (403), the body
// (400), the rules (422). Handlers run on the HTTP layer's work threads (server/http_server.h). The
// boards' clock is the system's; with test faults on, POST /v1/test/clock pins it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/http_server.h"
#include "server/metrics.h"
#include "server/progress_bounds.h"
#include "server/security.h"
#include "server/storage.h"

namespace Server {

struct GameServerSettings {
  std::int64_t SessionSeconds = 30 * 24 * 3600;  // a session token's life
  /// A login ends the account's oldest sessions beyond this many (its device's earlier starts).
  int SessionsPerAccount = 4;
  /// Takes logins of kind "custom" (the development tools' identifier, which anyone may claim).
  bool AllowDevLogin = false;
  RateLimit PerAddress{100, 200};  // requests per second, burst
  RateLimit PerSession{20, 60};
  /// Adds POST /v1/test/fail, which makes a route answer an error, and POST /v1/test/clock, which
  /// pins the boards' clock: for tests only.
  bool TestFaults = false;
  /// Serving a read replica: requests that write answer 503 (the load balancer sends them to the
  /// servers on the primary).
  bool ReadReplica = false;
  /// Web origins ("https://game.example.com") whose pages may call the server from a browser
  /// (CORS). None: browsers refuse every cross-origin call.
  std::vector<std::string> CorsOrigins;
};

class GameServer final : public HttpService {
 public:
  GameServer(Storage& storage, const ProgressBounds& bounds, GameServerSettings settings);

  /// Routes a request; every answer is JSON but the metrics page's. A login is answered once its
  /// transaction has committed, by the thread that committed it.
  void Handle(HttpRequest& request, Responder respond) override;
  /// The HTTP layer's own refusals (413, 431, 503, ...) as JSON errors, CORS included.
  void Refuse(const HttpRequest& head, int status, const std::string& why,
              HttpResponse& response) override;

  Metrics& GetMetrics() { return metrics; }

 private:
  using Request = HttpRequest;
  using Response = HttpResponse;
  using Handler = void (GameServer::*)(const Request&, Response&);
  /// The last step of a route that answers later: counts the answer in the metrics, adds the
  /// CORS headers and sends it.
  using Finish = std::function<void(Response)>;
  /// A route that answers later, through `finish` (or now, through `response`, returning false).
  using LaterHandler = bool (GameServer::*)(const Request&, Response&, Finish& finish);
  struct Route {
    std::string Method;
    std::vector<std::string> Segments;  // "*" takes any one segment (a path parameter)
    std::string Name;                   // the route's name in the metrics
    Handler Run = nullptr;
    LaterHandler RunLater = nullptr;  // instead of Run
  };
  void AddRoute(std::string method, std::string_view pattern, std::string name, Handler handler);
  void AddRoute(std::string method, std::string_view pattern, std::string name,
                LaterHandler handler);
  /// The route for the request's method and path (its parameters filled in), or none.
  const Route* Find(Request& request) const;
  /// The checks every route shares, then the route's own handler; counted in the metrics.
  void Serve(const Route& route, const Request& request, Responder respond);
  /// The CORS headers of an answer to a page of `origin` (the request's Origin header), when it
  /// is allowed.
  void AddCors(const std::string& origin, Response& response) const;

  bool Login(const Request& request, Response& response, Finish& finish);
  void Logout(const Request& request, Response& response);
  void PutStatistics(const Request& request, Response& response);
  void GetStatistics(const Request& request, Response& response);
  void PutUserData(const Request& request, Response& response);
  void GetUserData(const Request& request, Response& response);
  void SubmitScore(const Request& request, Response& response);
  void ReadBoard(const Request& request, Response& response);
  void Health(const Request& request, Response& response);
  void MetricsPage(const Request& request, Response& response);
  void SetFault(const Request& request, Response& response);
  /// Test seam: pins the boards' clock (which week it is, when a score was reached).
  void SetClock(const Request& request, Response& response);
  /// Seconds since 1970 UTC on the boards' clock: the system's unless a test pinned it.
  std::int64_t BoardNow() const;
  /// A browser's CORS preflight: may this origin send this method with these headers?
  void Preflight(const Request& request, Response& response);
  /// True when `origin` (the request's Origin header) is one of the allowed ones.
  bool AllowsOrigin(const std::string& origin) const;

  /// The session's player, or none with 401 / 429 already answered.
  std::optional<std::string> Authenticate(const Request& request, Response& response);
  /// Authenticate, then 403 unless the path's player is the session's.
  std::optional<std::string> AuthorisePlayer(const Request& request, Response& response);
  /// True (with the fault's status answered) when a test fault is set on `route`; a fault with a
  /// delay waits first (and with no status lets the route answer after it).
  bool TakeFault(const std::string& route, Response& response);

  Storage& storage;
  const ProgressBounds& bounds;
  GameServerSettings settings;
  RateLimiter addressLimiter;
  RateLimiter sessionLimiter;
  Metrics metrics;
  std::vector<Route> routes;
  Route preflight;  // OPTIONS on any path
  std::atomic<std::uint64_t> logins{0};
  std::atomic<std::int64_t> pinnedBoardNow{0};  // 0: the system clock
  std::mutex faultsMutex;
  struct Fault {
    int Status = 0;  // 0: no error, only the delay
    int DelayMilliseconds = 0;
    int RequestsLeft = 1;
  };
  std::map<std::string, Fault> faults;  // by route
};

}  // namespace Server
