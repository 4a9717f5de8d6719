/*
 * Sends the game server's requests from one worker thread, over a connection that a separately
 * loaded module provides. Start queues a request and wakes the worker; Work takes them in order,
 * and Perform sends each through Connection, which loads the module on first need. The outcome
 * goes to Finish under the request's ticket. One mutex guards the queue, `connection` and
 * `stopping`; it is released while a request is sent, so Start need not wait for the network.
 */
#include "platform/httplib/http_backend_client.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include "platform/install_paths.h"
#include "platform/log.h"

#ifndef LONGSHOT_HTTP_MODULE
#define LONGSHOT_HTTP_MODULE "liblongshot_http.so"
#endif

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

/// The module's entry point for connections, or null with the reason in `why`. The module stays
/// loaded to the end of the process (TLS libraries do not take well to being unloaded).
HttpModule::OpenFunction OpenModule(const std::filesystem::path& file, std::string& why) {
  // RTLD_NOW makes an unresolved symbol fail here, with a reason to report, instead of in the
  // middle of a request.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!library) {
    const char* error = dlerror();
    why = error ? error : "cannot be opened";
    return nullptr;
  }
  const auto version =
      reinterpret_cast<HttpModule::VersionFunction>(dlsym(library, HttpModule::VersionSymbol));
  const auto open =
      reinterpret_cast<HttpModule::OpenFunction>(dlsym(library, HttpModule::OpenSymbol));
  if (!version || !open) {
    why = file.string() + " is not the game's HTTP module";
    return nullptr;
  }
  // Checked before `open` is called, because Settings and Connection cross the boundary as C++
  // types whose layout both sides must share.
  if (version() != HttpModule::InterfaceVersion) {
    why = file.string() + " is another build's HTTP module (interface " +
          std::to_string(version()) + ", this game needs " +
          std::to_string(HttpModule::InterfaceVersion) + ")";
    return nullptr;
  }
  return open;
}
}  // namespace

std::filesystem::path HttpBackendClient::InstalledOrBuiltModule() {
  return InstallPaths::ModuleFile(HttpModule::FileName, LONGSHOT_HTTP_MODULE);
}

HttpBackendClient::HttpBackendClient(Scene& scene, BackendClientSettings settings,
                                     std::filesystem::path module)
    : BackendClient(scene, settings), module(std::move(module)) {
  std::tie(connectionSettings.Origin, pathPrefix) = SplitUrl(settings.Url);
  connectionSettings.CaFile = settings.CaFile;
  connectionSettings.TimeoutSeconds = TimeoutSeconds;
  // Started last, since the worker reads the settings and prefix filled in above.
  worker = std::thread([this] { Work(); });
}

HttpBackendClient::~HttpBackendClient() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
    queue.clear();
    if (connection) connection->Stop();  // cuts a request under way short
  }
  wake.notify_all();
  // Joining here keeps the members and the base class alive until the worker has left Work,
  // including a Finish already begun.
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
      // Tested before the queue, so stopping wins over requests still waiting.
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

HttpModule::Connection* HttpBackendClient::Connection() {
  {
    std::lock_guard lock(mutex);
    // A recorded failure is final: later requests fail with the same reason and the module is not
    // opened again.
    if (connection || !moduleFailure.empty()) return connection.get();
  }
  const HttpModule::OpenFunction open = OpenModule(module, moduleFailure);
  if (!open) {
    Debug::LogError("Backend: the network module " + module.string() + " could not be loaded (" +
                    moduleFailure + "); playing offline");
    return nullptr;
  }
  std::unique_ptr<HttpModule::Connection> made(open(connectionSettings));
  if (!made) {
    moduleFailure = module.string() + " made no connection";
    return nullptr;
  }
  // Publishing under the lock means the destructor sees either no connection or a complete one it
  // can stop. If stopping came first, `made` deletes the new connection on return.
  std::lock_guard lock(mutex);
  if (stopping) return nullptr;  // the destructor cuts no request this connection never sent
  connection = std::move(made);
  return connection.get();
}

BackendClient::HttpResponse HttpBackendClient::Perform(const HttpRequest& request) {
  HttpModule::Connection* to = Connection();
  // Status 0 marks a request that got no answer, as in HttpModule::Reply, so both kinds of failure
  // reach Finish in the same form.
  if (!to) return {0, "", "the network module could not be loaded: " + moduleFailure};
  HttpModule::Reply reply =
      to->Send(request.Method, pathPrefix + request.Path, request.Body, request.BearerToken);
  return {reply.Status, std::move(reply.Body), std::move(reply.TransportError)};
}
