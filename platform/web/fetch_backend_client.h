// The backend client in the browser: the game server's requests through emscripten's fetch (the
// browser's own HTTP, so the server must allow the page's origin: CORS). Requests run
// concurrently and never block the frame loop; the browser reports each outcome between frames
// and BackendClient delivers it in the next frame step 1. Each has a 5 s time-out. The session
// token travels only in the Authorization header.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/backend_client.h"

struct emscripten_fetch_t;

class FetchBackendClient final : public BackendClient {
 public:
  /// `settings.Url` is "http://host[:port][/prefix]" (or https://).
  FetchBackendClient(Scene& scene, BackendClientSettings settings);
  /// Requests still under way are let go: their outcomes are never delivered.
  ~FetchBackendClient() override;

 protected:
  void Start(std::uint64_t ticket, HttpRequest request) override;

 private:
  struct Request;
  static void OnDone(emscripten_fetch_t* fetch);
  void Finished(Request& request, emscripten_fetch_t* fetch);

  std::string base;             // the URL without a trailing '/'
  std::set<Request*> underWay;  // owned; detached from this client when it goes
};
