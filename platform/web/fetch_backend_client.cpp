#include "platform/web/fetch_backend_client.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <vector>

/// One request under way: what the browser's callbacks need, and the strings the fetch reads.
struct FetchBackendClient::Request {
  FetchBackendClient* Owner;  // none once the client is gone: the outcome is dropped
  std::uint64_t Ticket;
  std::string Url;
  std::string Body;
  std::vector<std::string> HeaderText;
  std::vector<const char*> Headers;  // name, value, ..., nullptr
  double StartedMs;
};

FetchBackendClient::FetchBackendClient(Scene& scene, BackendClientSettings settings)
    : BackendClient(scene, settings), base(settings.Url) {
  while (!base.empty() && base.back() == '/') base.pop_back();
}

FetchBackendClient::~FetchBackendClient() {
  // Closing a fetch under way would free what its XMLHttpRequest still writes into when it
  // finishes; each one is left to end by itself and is then freed unseen.
  for (Request* request : underWay) request->Owner = nullptr;
}

void FetchBackendClient::Start(std::uint64_t ticket, HttpRequest http) {
  auto* request = new Request{this, ticket, base + http.Path,    std::move(http.Body),
                              {},   {},     emscripten_get_now()};
  request->HeaderText = {"Accept", "application/json"};
  if (!request->Body.empty()) {
    request->HeaderText.push_back("Content-Type");
    request->HeaderText.push_back("application/json");
  }
  if (!http.BearerToken.empty()) {
    request->HeaderText.push_back("Authorization");
    request->HeaderText.push_back("Bearer " + http.BearerToken);
  }
  for (const std::string& text : request->HeaderText) request->Headers.push_back(text.c_str());
  request->Headers.push_back(nullptr);

  emscripten_fetch_attr_t attributes;
  emscripten_fetch_attr_init(&attributes);
  std::strncpy(attributes.requestMethod, http.Method.c_str(), sizeof attributes.requestMethod - 1);
  attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attributes.timeoutMSecs = TimeoutSeconds * 1000;
  attributes.requestHeaders = request->Headers.data();
  if (!request->Body.empty()) {
    attributes.requestData = request->Body.data();
    attributes.requestDataSize = request->Body.size();
  }
  attributes.userData = request;
  attributes.onsuccess = OnDone;
  attributes.onerror = OnDone;
  underWay.insert(request);
  emscripten_fetch(&attributes, request->Url.c_str());
}

void FetchBackendClient::OnDone(emscripten_fetch_t* fetch) {
  auto* request = static_cast<Request*>(fetch->userData);
  if (request->Owner) {
    request->Owner->underWay.erase(request);
    request->Owner->Finished(*request, fetch);
  }
  emscripten_fetch_close(fetch);
  delete request;
}

void FetchBackendClient::Finished(Request& request, emscripten_fetch_t* fetch) {
  HttpResponse response;
  // 0: no answer (the network, the server's CORS refusal, the time-out); 65535: cut off.
  if (fetch->status != 0 && fetch->status != 0xFFFF) {
    response.Status = fetch->status;
    if (fetch->data) response.Body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  } else if (emscripten_get_now() - request.StartedMs >= TimeoutSeconds * 1000 - 50) {
    response.TransportError = base + ": no answer within " + std::to_string(TimeoutSeconds) + " s";
  } else {
    // The browser does not say which: an unreachable server, or one that does not allow this
    // page's origin (its --cors-origin).
    response.TransportError =
        base +
        ": the request could not be made (server unreachable, or this page's origin not "
        "allowed by the server)";
  }
  Finish(request.Ticket, std::move(response));
}
