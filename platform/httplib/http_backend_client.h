// The native backend client: the game server's requests over cpp-httplib on one worker thread,
// in the order they were sent, each with a 5 s time-out for connecting, sending and reading. The
// worker hands each outcome back to BackendClient, which delivers it in frame step 1.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/backend_client.h"

namespace httplib {
class Client;
}

class HttpBackendClient final : public BackendClient {
 public:
  /// `settings.Url` is "http://host[:port][/prefix]" or https://, whose certificate is verified
  /// (against `settings.CaFile` when given).
  HttpBackendClient(Scene& scene, BackendClientSettings settings);
  /// Stops the worker: a request under way is cut off and its outcome never delivered.
  ~HttpBackendClient() override;

 protected:
  void Start(std::uint64_t ticket, HttpRequest request) override;

 private:
  void Work();
  HttpResponse Perform(const HttpRequest& request);

  std::string origin;                     // scheme://host:port
  std::string pathPrefix;                 // the URL's path, put before every request's path
  std::unique_ptr<httplib::Client> http;  // used by the worker only (and stop() at the end)
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::pair<std::uint64_t, HttpRequest>> queue;  // guarded by mutex
  bool stopping = false;                                    // guarded by mutex
  std::thread worker;
};
