// The native backend client: the game server's requests on one worker thread, in the order they
// were sent, each with a 5 s time-out for connecting, sending and reading. The worker hands each
// outcome back to BackendClient, which delivers it in frame step 1. The HTTP and TLS code is a
// module of its own (http_connection.h) that the worker opens at the first request; a module that
// is missing or broken fails every request with the reason (logged once): the game plays offline.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/backend_client.h"
#include "platform/httplib/http_connection.h"

class HttpBackendClient final : public BackendClient {
 public:
  /// `settings.Url` is "http://host[:port][/prefix]" or https://, whose certificate is verified
  /// (against `settings.CaFile` when given). `module` is the HTTP module's file.
  HttpBackendClient(Scene& scene, BackendClientSettings settings,
                    std::filesystem::path module = InstalledOrBuiltModule());
  /// Stops the worker: a request under way is cut off and its outcome never delivered.
  ~HttpBackendClient() override;

  /// The installed copy's HTTP module, else the build's.
  static std::filesystem::path InstalledOrBuiltModule();

 protected:
  void Start(std::uint64_t ticket, HttpRequest request) override;

 private:
  void Work();
  /// The worker's connection, opening the module the first time; null when it cannot be opened
  /// (`moduleFailure` says why) or the client is stopping.
  HttpModule::Connection* Connection();
  HttpResponse Perform(const HttpRequest& request);

  std::filesystem::path module;
  HttpModule::Settings connectionSettings;
  std::string pathPrefix;     // the URL's path, put before every request's path
  std::string moduleFailure;  // worker only: why the module could not be opened
  std::mutex mutex;
  std::condition_variable wake;
  std::unique_ptr<HttpModule::Connection> connection;       // guarded by mutex; used by the worker
  std::deque<std::pair<std::uint64_t, HttpRequest>> queue;  // guarded by mutex
  bool stopping = false;                                    // guarded by mutex
  std::thread worker;
};
