// The server's HTTP/1.1 layer, event-driven (Boost.Beast on Boost.Asio): a few network threads
// read and write every connection, and each whole request is handed to a bounded pool of work
// threads (its database calls) and answered when its work is done, by that thread or a later one.
// Hostile and slow clients meet hard limits: a deadline for a request's head and body together, an
// idle limit between requests on a kept-alive connection, caps on header count, header bytes and
// body bytes (chunked or not: 413 and the rest is not read), and caps on open connections per
// client address and in all (over them a connection is closed at once). No Range support: a range
// is ignored and the whole answer sent. SIGINT and SIGTERM stop it gracefully: no new connections,
// requests in flight answered (their connections then closed), idle ones closed, everything cut at
// the stop deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/http_message.h"
#include "server/metrics.h"

namespace Server {

struct HttpLimits {
  std::chrono::milliseconds RequestDeadline{10'000};  // from a request's first byte to its end
  std::chrono::milliseconds IdleLimit{5'000};         // a kept-alive connection between requests
  std::size_t MaxHeaderCount = 100;
  std::size_t MaxHeaderBytes = 16 * 1024;  // request line and headers
  std::size_t MaxBodyBytes = 16 * 1024;
  std::size_t MaxConnections = 10'000;
  std::size_t MaxConnectionsPerAddress = 256;  // a trusted proxy is not held to it
  std::chrono::milliseconds StopDeadline{10'000};
};

struct HttpServerSettings {
  std::string Host = "127.0.0.1";
  int Port = 8080;                 // 0: any free port
  std::size_t NetworkThreads = 2;  // read and write the connections
  std::size_t WorkThreads = 4;     // run the requests (their database calls)
  std::size_t WorkQueue = 4096;    // requests that may wait for a work thread; more get 503
  HttpLimits Limits;
  /// Addresses of proxies (nginx in front) whose X-Forwarded-For names the client. A request from
  /// anyone else is the client's own, whatever it claims.
  std::vector<std::string> TrustedProxies;
};

/// Sends the answer to one request; to be called exactly once, from any thread.
using Responder = std::function<void(HttpResponse)>;

/// What the layer serves.
class HttpService {
 public:
  virtual ~HttpService() = default;
  /// Answers a whole request through `respond`: before it returns, on the work thread it runs
  /// on, or later from another thread (a request waiting for a group commit, say).
  virtual void Handle(HttpRequest& request, Responder respond) = 0;
  /// The answer to a request the layer refuses itself (`head` has what was read of it: at least
  /// the headers when they were read); runs on a network thread and must not block.
  virtual void Refuse(const HttpRequest& head, int status, const std::string& why,
                      HttpResponse& response) = 0;
};

class HttpServer {
 public:
  HttpServer(HttpService& service, Metrics& metrics, HttpServerSettings settings);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// Binds and listens; returns the port (the one found free for port 0). Throws
  /// std::runtime_error when it cannot.
  int Listen();
  /// Serves until SIGINT, SIGTERM or Stop, and returns once the stop is complete.
  void Run();
  /// Starts the graceful stop; thread-safe.
  void Stop();
  /// After Run: waits for the requests' work still running (a request whose connection the stop
  /// deadline cut) for at most `limit`; false when some is still running then.
  bool FinishWork(std::chrono::milliseconds limit);

  /// The address a request comes from: `peer`, or when `peer` is one of `trusted`, the last
  /// address in `forwardedFor` (X-Forwarded-For) that is not a trusted proxy.
  static std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                                   const std::vector<std::string>& trusted);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace Server
