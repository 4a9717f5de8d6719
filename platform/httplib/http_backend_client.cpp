#include "platform/httplib/http_backend_client.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

namespace {
/// Splits "http://host:8080/api" into ("http://host:8080", "/api").
std::pair<std::string, std::string> SplitUrl(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (path == std::string::npos) return {url, ""};
  std::string prefix = url.substr(path);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  return {url.substr(0, path), prefix};
}
}  // namespace

HttpBackendClient::HttpBackendClient(Scene& scene, BackendClientSettings settings)
    : BackendClient(scene, settings) {
  std::tie(origin, pathPrefix) = SplitUrl(settings.Url);
  http = std::make_unique<httplib::Client>(origin);
  // An https:// server's certificate must be valid for its host and signed by the system's
  // authorities, or by the given file's.
  http->enable_server_certificate_verification(true);
  if (!settings.CaFile.empty()) http->set_ca_cert_path(settings.CaFile);
  http->set_connection_timeout(TimeoutSeconds);
  http->set_read_timeout(TimeoutSeconds);
  http->set_write_timeout(TimeoutSeconds);
  http->set_keep_alive(true);
  http->set_tcp_nodelay(true);  // a request's header and body go out without waiting for an ACK
  worker = std::thread([this] { Work(); });
}

HttpBackendClient::~HttpBackendClient() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
    queue.clear();
  }
  wake.notify_all();
  http->stop();  // cuts a request under way short
  worker.join();
}

void HttpBackendClient::Start(std::uint64_t ticket, HttpRequest request) {
  {
    std::lock_guard lock(mutex);
    queue.emplace_back(ticket, std::move(request));
  }
  wake.notify_one();
}

void HttpBackendClient::Work() {
  // A server that closes the connection mid-request must fail the request, not end the game: with
  // SIGPIPE blocked on this thread the write returns an error instead.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  for (;;) {
    std::pair<std::uint64_t, HttpRequest> next;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [this] { return stopping || !queue.empty(); });
      if (stopping) return;
      next = std::move(queue.front());
      queue.pop_front();
    }
    HttpResponse response = Perform(next.second);
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
    }
    Finish(next.first, std::move(response));
  }
}

BackendClient::HttpResponse HttpBackendClient::Perform(const HttpRequest& request) {
  httplib::Headers headers;
  if (!request.BearerToken.empty())
    headers.emplace("Authorization", "Bearer " + request.BearerToken);
  const std::string path = pathPrefix + request.Path;
  httplib::Result result =
      request.Method == "GET" ? http->Get(path.c_str(), headers)
      : request.Method == "PUT"
          ? http->Put(path.c_str(), headers, request.Body, "application/json")
          : http->Post(path.c_str(), headers, request.Body, "application/json");
  HttpResponse response;
  if (!result) {
    response.TransportError = origin + ": " + httplib::to_string(result.error());
    if (result.error() == httplib::Error::SSLServerVerification)
      response.TransportError += " (the server's certificate is not trusted)";
    return response;
  }
  response.Status = result->status;
  response.Body = result->body;
  return response;
}
