#include "server/http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "server/work_pool.h"

namespace Server {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr std::size_t ReadChunk = 2048;         // bytes asked for at once on an idle connection
constexpr std::size_t LingerBytes = 64 * 1024;  // read and dropped after a refusal, at most
constexpr std::chrono::seconds LingerTime{1};   // ... for at most this long
constexpr std::chrono::milliseconds AcceptPause{50};  // after the process ran out of files

std::string PeerAddress(const tcp::socket& socket) {
  beast::error_code error;
  const tcp::endpoint peer = socket.remote_endpoint(error);
  if (error) return {};
  net::ip::address address = peer.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
  return address.to_string();
}

bool IsTrusted(const std::string& address, const std::vector<std::string>& proxies) {
  return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
}

std::string Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

/// "/v1/players/a%62c/data?x=1" -> path "/v1/players/abc/data", query "x=1".
void SplitTarget(std::string_view target, HttpRequest& request) {
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  request.Query =
      question == std::string_view::npos ? "" : std::string(target.substr(question + 1));
  request.Path.clear();
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view segment = path.substr(start, slash - start);
    std::string decoded = PercentDecode(segment, false);
    // A decoded '/' would make a segment of its own: it stays escaped.
    for (std::size_t at = decoded.find('/'); at != std::string::npos; at = decoded.find('/', at))
      decoded.replace(at, 1, "%2F");
    request.Path += decoded;
    if (slash == std::string_view::npos) break;
    request.Path += '/';
    start = slash + 1;
  }
}

}  // namespace

struct HttpServer::Impl {
  class Connection;

  Impl(HttpService& service_, Metrics& metrics_, HttpServerSettings settings_)
      : service(service_),
        metrics(metrics_),
        settings(std::move(settings_)),
        io(static_cast<int>(std::max<std::size_t>(settings.NetworkThreads, 1))),
        acceptor(io),
        acceptPause(io),
        stopTimer(io),
        signals(io, SIGINT, SIGTERM),
        work(settings.WorkThreads, settings.WorkQueue) {
    metrics.Watch("connections_open", [this] {
      std::lock_guard lock(connectionsMutex);
      return static_cast<std::int64_t>(connections.size());
    });
    metrics.Watch("requests_in_flight", [this] { return inFlight.load(); });
  }
  ~Impl() {
    metrics.Unwatch("connections_open");
    metrics.Unwatch("requests_in_flight");
  }

  void Accept();
  void OnAccept(beast::error_code error, tcp::socket socket);
  void StartStop();
  /// True when a connection from `address` may open; counts it then.
  bool Admit(const std::string& address);
  void Release(const std::string& address);
  void Register(const std::shared_ptr<Connection>& connection);
  void Unregister(Connection* connection);

  HttpService& service;
  Metrics& metrics;
  const HttpServerSettings settings;

  // Connections and their counts; declared before the I/O context, whose queued handlers still
  // hold connections when it is destroyed.
  std::mutex connectionsMutex;
  std::map<Connection*, std::weak_ptr<Connection>> connections;  // guarded
  std::unordered_map<std::string, std::size_t> perAddress;       // guarded
  std::atomic<bool> stopping{false};
  std::atomic<std::int64_t> inFlight{0};  // requests read and not yet answered

  net::io_context io;
  tcp::acceptor acceptor;
  net::steady_timer acceptPause;
  net::steady_timer stopTimer;
  net::signal_set signals;
  // Destroyed first: a task still running finishes before the connections and the service go.
  WorkPool work;
};

// --- one connection ------------------------------------------------------------------------------

class HttpServer::Impl::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Impl& server_, tcp::socket socket, std::string peer_)
      : server(server_),
        stream(std::move(socket)),
        buffer(Limits().MaxHeaderBytes + ReadChunk),
        peer(std::move(peer_)) {}
  ~Connection() {
    server.Release(peer);
    server.Unregister(this);
  }

  void Start() { WaitForRequest(); }
  auto StreamExecutor() { return stream.get_executor(); }

  /// On the connection's strand: close at once unless a request is being worked on or answered.
  void OnStop() {
    if (state == EState::WORKING || state == EState::WRITING) return;  // answered, then closed
    Close();
  }
  /// On the connection's strand, at the stop deadline.
  void Cut() { Close(); }

 private:
  enum class EState { IDLE, READING, WORKING, WRITING, CLOSING, CLOSED };

  const HttpLimits& Limits() const { return server.settings.Limits; }

  void WaitForRequest() {
    if (server.stopping) return Close();
    state = EState::IDLE;
    if (buffer.size() > 0) return BeginRequest();  // the next request came with the last one
    stream.expires_after(Limits().IdleLimit);
    stream.async_read_some(buffer.prepare(ReadChunk),
                           [self = shared_from_this()](beast::error_code error, std::size_t read) {
                             self->buffer.commit(read);
                             if (error) {
                               if (error == beast::error::timeout)
                                 self->server.metrics.Count("connections_closed_idle_total");
                               return self->Close();
                             }
                             self->BeginRequest();
                           });
  }

  void BeginRequest() {
    state = EState::READING;
    head = HttpRequest();
    parser.emplace();
    parser->header_limit(static_cast<std::uint32_t>(Limits().MaxHeaderBytes));
    parser->body_limit(Limits().MaxBodyBytes);
    stream.expires_at(Clock::now() + Limits().RequestDeadline);
    http::async_read_header(stream, buffer, *parser,
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                              self->OnHeader(error);
                            });
  }

  void OnHeader(beast::error_code error) {
    if (error) return OnReadError(error);
    ReadHead();
    if (head.Headers.size() > Limits().MaxHeaderCount)
      return Refuse(
          431, "the request has more than " + std::to_string(Limits().MaxHeaderCount) + " headers",
          "header_too_large");
    if (parser->is_done()) return Dispatch();
    if (SameName(head.HeaderValue("Expect"), "100-continue")) {
      state = EState::WRITING;
      static constexpr std::string_view Continue = "HTTP/1.1 100 Continue\r\n\r\n";
      return net::async_write(stream, net::buffer(Continue.data(), Continue.size()),
                              [self = shared_from_this()](beast::error_code written, std::size_t) {
                                if (written) return self->Close();
                                self->state = EState::READING;
                                self->ReadBody();
                              });
    }
    ReadBody();
  }

  void ReadBody() {
    http::async_read(stream, buffer, *parser,
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                       if (error) return self->OnReadError(error);
                       self->Dispatch();
                     });
  }

  void OnReadError(beast::error_code error) {
    if (error == http::error::body_limit) {
      ReadHead();
      return Refuse(413, "the body is larger than 16 KB", "body_too_large");
    }
    if (error == http::error::header_limit)
      return Refuse(431, "the request's header is larger than 16 KB", "header_too_large");
    if (error == beast::error::timeout) {
      server.metrics.Count("requests_refused_total{reason=\"too_slow\"}");
      return Close();  // the stream closed the socket: nothing more can be said
    }
    if (error == http::error::end_of_stream || error == net::error::eof ||
        error == net::error::connection_reset || error == net::error::operation_aborted ||
        error == net::error::bad_descriptor || error == http::error::partial_message)
      return Close();
    if (error.category() == http::make_error_code(http::error::bad_target).category())
      return Refuse(400, "the request is not valid HTTP/1.1", "malformed");
    Close();
  }

  /// Fills `head` from what the parser has read: method, target, headers, client.
  void ReadHead() {
    const http::request<http::string_body>& message = parser->get();
    head.Method = std::string(message.method_string());
    SplitTarget(message.target(), head);
    head.Headers.clear();
    for (const auto& field : message)
      head.Headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    head.ClientAddress =
        ClientAddress(peer, message["X-Forwarded-For"], server.settings.TrustedProxies);
  }

  void Dispatch() {
    state = EState::WORKING;
    {
      std::lock_guard lock(socketMutex);
      ++server.inFlight;
      answering = true;
    }
    keepAlive = parser->get().keep_alive();
    HttpRequest request = head;  // the head stays for a refusal below
    request.Body = std::move(parser->get().body());
    parser.reset();
    auto self = shared_from_this();
    const bool queued = server.work.TryPost([self, request = std::move(request)]() mutable {
      try {
        self->server.service.Handle(request, [self](HttpResponse response) {
          // A work thread writes the answer itself; any other (one that committed a group of
          // logins, say) hands it to the connection's network thread, and goes on with its own.
          if (self->server.work.OnPoolThread()) return self->AnswerFromWork(std::move(response));
          net::post(self->stream.get_executor(), [self, response = std::move(response)]() mutable {
            self->Write(std::move(response));
          });
        });
      } catch (const std::exception& failure) {  // the service answers its own failures
        std::fprintf(stderr, "longshot-server: %s %s: %s\n", request.Method.c_str(),
                     request.Path.c_str(), failure.what());
      }
    });
    if (!queued) {
      server.metrics.Count("requests_refused_total{reason=\"busy\"}");
      HttpResponse busy;
      server.service.Refuse(head, 503, "the server is busy; try again in a moment", busy);
      busy.SetHeader("Retry-After", "1");
      Write(std::move(busy));
    }
  }

  /// On the thread that answers (a work thread, or the thread that finished the request's work),
  /// which owns the connection until it hands it back: the answer goes out at once when the socket
  /// takes it whole (as it nearly always does), without waiting for a network thread; the rest,
  /// and the next read, are the strand's.
  void AnswerFromWork(HttpResponse response) {
    Serialise(response);
    std::size_t sent = 0;
    {
      std::lock_guard lock(socketMutex);
      if (socketClosed) return;
      Answered();
      beast::error_code error;
      const std::array<net::const_buffer, 2> parts = {net::buffer(outgoingHead),
                                                      net::buffer(outgoingBody)};
      sent = stream.socket().write_some(parts, error);
      if (error) sent = 0;  // would block (or failed): the strand tries, and sees the failure
    }
    net::post(stream.get_executor(), [self = shared_from_this(), sent] { self->WriteRest(sent); });
  }

  void Refuse(int status, const std::string& why, const char* reason) {
    server.metrics.Count(std::string("requests_refused_total{reason=\"") + reason + "\"}");
    HttpResponse response;
    server.service.Refuse(head, status, why, response);
    response.KeepAlive = false;  // what follows on the connection is not read
    Write(std::move(response));
  }

  /// On the strand: sends an answer.
  void Write(HttpResponse response) {
    if (state == EState::CLOSED) return;
    Serialise(response);
    {
      std::lock_guard lock(socketMutex);
      Answered();
    }
    WriteRest(0);
  }

  /// The status line and headers of `response` into outgoingHead, its body into outgoingBody.
  void Serialise(HttpResponse& response) {
    closeAfter = !(keepAlive && response.KeepAlive && !server.stopping);
    std::string& text = outgoingHead;
    text.clear();
    text += "HTTP/1.1 ";
    text += std::to_string(response.Status);
    text += ' ';
    text += http::obsolete_reason(http::int_to_status(static_cast<unsigned>(response.Status)));
    text += "\r\n";
    for (const auto& [name, value] : response.Headers) {
      text += name;
      text += ": ";
      text += value;
      text += "\r\n";
    }
    if (!response.ContentType.empty()) {
      text += "Content-Type: ";
      text += response.ContentType;
      text += "\r\n";
    }
    if (response.Status >= 200 && response.Status != 204 && response.Status != 304) {
      text += "Content-Length: ";
      text += std::to_string(response.Body.size());
      text += "\r\n";
    } else {
      response.Body.clear();
    }
    if (closeAfter) text += "Connection: close\r\n";
    text += "\r\n";
    outgoingBody = std::move(response.Body);
  }

  /// On the strand: the answer's bytes from `sent` on, then the next request or the close.
  void WriteRest(std::size_t sent) {
    if (state == EState::CLOSED) return;
    state = EState::WRITING;
    const std::size_t total = outgoingHead.size() + outgoingBody.size();
    if (sent >= total) return AfterWrite();
    const std::size_t headLeft = sent < outgoingHead.size() ? outgoingHead.size() - sent : 0;
    const std::size_t bodyFrom = sent > outgoingHead.size() ? sent - outgoingHead.size() : 0;
    const std::array<net::const_buffer, 2> parts = {
        net::buffer(outgoingHead.data() + outgoingHead.size() - headLeft, headLeft),
        net::buffer(outgoingBody.data() + bodyFrom, outgoingBody.size() - bodyFrom)};
    stream.expires_after(Limits().RequestDeadline);
    net::async_write(stream, parts,
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                       if (error) return self->Close();
                       self->AfterWrite();
                     });
  }

  void AfterWrite() {
    if (closeAfter) return Linger();
    WaitForRequest();
  }

  /// After a last answer: the sending side is shut and what the client still sends is read and
  /// dropped for a moment, so that closing with unread bytes does not reset the connection and
  /// take the answer with it before the client has read it.
  void Linger() {
    state = EState::CLOSING;
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream.expires_after(LingerTime);
    Drain();
  }

  void Drain() {
    buffer.clear();
    stream.async_read_some(buffer.prepare(ReadChunk),
                           [self = shared_from_this()](beast::error_code error, std::size_t read) {
                             self->lingered += read;
                             if (error || self->lingered >= LingerBytes) return self->Close();
                             self->Drain();
                           });
  }

  /// The request no longer counts as in flight: called before its answer's first byte goes out,
  /// so that a client that has read an answer never finds its request still counted (a test that
  /// waits for its own slow request to be in flight would count a lingering one instead);
  /// socketMutex held.
  void Answered() {
    if (answering) --server.inFlight;
    answering = false;
  }

  void Close() {
    if (state == EState::CLOSED) return;
    state = EState::CLOSED;
    std::lock_guard lock(socketMutex);  // a work thread may be writing (at the stop deadline)
    Answered();
    socketClosed = true;
    beast::error_code ignored;
    stream.socket().close(ignored);
  }

  Impl& server;
  beast::tcp_stream stream;
  beast::flat_buffer buffer;
  std::optional<http::request_parser<http::string_body>> parser;
  HttpRequest head;
  std::string outgoingHead, outgoingBody;  // the answer being sent
  bool closeAfter = false;                 // the answer being sent is the last
  bool answering = false;                  // counted in inFlight; guarded by socketMutex
  std::mutex socketMutex;                  // a work thread's write against the stop's close
  bool socketClosed = false;               // guarded by socketMutex
  const std::string peer;
  EState state = EState::IDLE;
  bool keepAlive = true;
  std::size_t lingered = 0;
};

// --- the server ----------------------------------------------------------------------------------

bool HttpServer::Impl::Admit(const std::string& address) {
  std::lock_guard lock(connectionsMutex);
  if (connections.size() >= settings.Limits.MaxConnections) {
    metrics.Count("connections_refused_total{reason=\"total\"}");
    return false;
  }
  std::size_t& count = perAddress[address];
  if (count >= settings.Limits.MaxConnectionsPerAddress &&
      !IsTrusted(address, settings.TrustedProxies)) {
    if (count == 0) perAddress.erase(address);
    metrics.Count("connections_refused_total{reason=\"address\"}");
    return false;
  }
  ++count;
  return true;
}

void HttpServer::Impl::Release(const std::string& address) {
  std::lock_guard lock(connectionsMutex);
  const auto found = perAddress.find(address);
  if (found != perAddress.end() && --found->second == 0) perAddress.erase(found);
}

void HttpServer::Impl::Register(const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(connectionsMutex);
  connections.emplace(connection.get(), connection);
}

void HttpServer::Impl::Unregister(Connection* connection) {
  bool last = false;
  {
    std::lock_guard lock(connectionsMutex);
    connections.erase(connection);
    last = connections.empty() && stopping;
  }
  if (last) net::post(io, [this] { stopTimer.cancel(); });  // nothing left to wait for
}

void HttpServer::Impl::Accept() {
  acceptor.async_accept(net::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
    OnAccept(error, std::move(socket));
  });
}

void HttpServer::Impl::OnAccept(beast::error_code error, tcp::socket socket) {
  if (stopping || error == net::error::operation_aborted) return;
  if (error) {
    // Out of files (or another passing failure): wait a moment rather than spin.
    metrics.Count("accept_errors_total");
    acceptPause.expires_after(AcceptPause);
    acceptPause.async_wait([this](beast::error_code waited) {
      if (!waited) Accept();
    });
    return;
  }
  std::string peer = PeerAddress(socket);
  if (!Admit(peer)) {
    beast::error_code ignored;
    socket.close(ignored);
    return Accept();
  }
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  // Made by hand so that the count taken by Admit is given back whatever happens next.
  socket.non_blocking(true, ignored);  // a work thread's write never waits
  auto connection = std::make_shared<Connection>(*this, std::move(socket), std::move(peer));
  Register(connection);
  net::dispatch(connection->StreamExecutor(), [connection] { connection->Start(); });
  Accept();
}

void HttpServer::Impl::StartStop() {
  if (stopping.exchange(true)) return;
  beast::error_code ignored;
  acceptor.close(ignored);
  acceptPause.cancel();
  signals.cancel();
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard lock(connectionsMutex);
    for (auto& [pointer, weak] : connections)
      if (auto connection = weak.lock()) open.push_back(std::move(connection));
  }
  for (auto& connection : open)
    net::dispatch(connection->StreamExecutor(), [connection] { connection->OnStop(); });
  stopTimer.expires_after(settings.Limits.StopDeadline);
  stopTimer.async_wait([this](beast::error_code error) {
    if (error) return;  // cancelled: every connection closed in time
    std::vector<std::shared_ptr<Connection>> left;
    {
      std::lock_guard lock(connectionsMutex);
      for (auto& [pointer, weak] : connections)
        if (auto connection = weak.lock()) left.push_back(std::move(connection));
    }
    std::fprintf(stderr, "longshot-server: stop deadline: %zu connections cut\n", left.size());
    for (auto& connection : left)
      net::dispatch(connection->StreamExecutor(), [connection] { connection->Cut(); });
  });
  if (open.empty()) stopTimer.cancel();
}

// --- public --------------------------------------------------------------------------------------

HttpServer::HttpServer(HttpService& service, Metrics& metrics, HttpServerSettings settings)
    : impl(std::make_unique<Impl>(service, metrics, std::move(settings))) {}

HttpServer::~HttpServer() = default;

int HttpServer::Listen() {
  beast::error_code error;
  tcp::resolver resolver(impl->io);
  const auto endpoints =
      resolver.resolve(impl->settings.Host, std::to_string(impl->settings.Port),
                       tcp::resolver::passive | tcp::resolver::numeric_service, error);
  if (error || endpoints.empty())
    throw std::runtime_error("cannot resolve " + impl->settings.Host + ": " + error.message());
  const tcp::endpoint endpoint = endpoints.begin()->endpoint();
  tcp::acceptor& acceptor = impl->acceptor;
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(net::socket_base::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(net::socket_base::max_listen_connections, error);
  if (error)
    throw std::runtime_error("cannot listen on " + impl->settings.Host + ":" +
                             std::to_string(impl->settings.Port) + ": " + error.message());
  return acceptor.local_endpoint().port();
}

void HttpServer::Run() {
  impl->signals.async_wait([this](beast::error_code error, int) {
    if (!error) impl->StartStop();
  });
  impl->Accept();
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < impl->settings.NetworkThreads; ++i)
    threads.emplace_back([this] { impl->io.run(); });
  impl->io.run();
  for (std::thread& thread : threads) thread.join();
}

void HttpServer::Stop() {
  net::post(impl->io, [this] { impl->StartStop(); });
}

bool HttpServer::FinishWork(std::chrono::milliseconds limit) { return impl->work.WaitIdle(limit); }

std::string HttpServer::ClientAddress(const std::string& peer, std::string_view forwardedFor,
                                      const std::vector<std::string>& trusted) {
  if (!IsTrusted(peer, trusted)) return peer;
  // Right to left: the nearest hop that is not one of ours is the client.
  std::string client = peer;
  while (!forwardedFor.empty()) {
    const std::size_t comma = forwardedFor.rfind(',');
    const std::string hop =
        Trim(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    forwardedFor =
        comma == std::string_view::npos ? std::string_view() : forwardedFor.substr(0, comma);
    if (hop.empty()) continue;
    client = hop;
    if (!IsTrusted(hop, trusted)) break;
  }
  return client;
}

}  // namespace Server
