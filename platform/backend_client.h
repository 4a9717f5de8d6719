// The backend client: device login, player statistics, key-value user data and score boards on
// the game server, over its HTTP/JSON contract (platform/backend_wire.h). Every request returns at
// once and later calls exactly one of its two handlers, always on the main thread, in frame step 1
// (the client is an INPUT stage). The client keeps the sign-in state (player and session token).
// The application makes one per scene when a backend is configured; game code reaches it through
// scene.TryService<BackendClient>(). Transports (native HTTP, the browser's fetch) implement Start.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene.h"

enum class EDeviceKind { ANDROID, IOS, CUSTOM };

/// Why a request failed: the HTTP status (0 when no answer came) and the server's or the
/// transport's words.
struct BackendError {
  int HttpStatus = 0;
  std::string ErrorMessage;
  /// One readable line for the log, e.g. "HTTP 401: the session token is unknown ...".
  std::string GenerateErrorReport() const;
};

struct BackendLoginResult {
  bool NewlyCreated = false;  // this login made the account
  std::string PlayerId;
};

struct StatisticValue {
  std::string StatisticName;
  std::int32_t Value = 0;
  bool operator==(const StatisticValue&) const = default;
};

struct UserDataRecord {
  std::string Value;
  std::int64_t LastUpdated = 0;  // seconds since 1970 UTC
};

struct BackendClientSettings {
  std::string Url;                  // the server, e.g. "http://127.0.0.1:8080" or "https://..."
  std::string TitleId;              // empty: the game sets its own before logging in
  std::string DevelopmentCustomId;  // the identifier the development tools log in with
  std::string CaFile;  // https: a PEM file of the certificates to trust; empty: the system's
};

class BackendClient : public FrameStage {
 public:
  template <class T>
  using ResultHandler = std::function<void(const T&)>;
  using DoneHandler = std::function<void()>;
  using ErrorHandler = std::function<void(const BackendError&)>;

  /// Registers itself as the scene's service and as an INPUT stage. Destroy before the scene.
  BackendClient(Scene& scene, BackendClientSettings settings);
  ~BackendClient() override;
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  static constexpr const char* MissingServiceHint =
      "configure a backend (--backend URL) so the application makes a BackendClient";

  /// The title identifier sent with every login; the game gives its own when this is empty.
  std::string TitleId;
  const std::string& DevelopmentCustomId() const { return settings.DevelopmentCustomId; }
  const std::string& Url() const { return settings.Url; }
  /// True from a successful login until the server refuses the session (401).
  bool IsSignedIn() const { return !sessionToken.empty(); }
  const std::string& PlayerId() const { return playerId; }

  void LoginWithDevice(EDeviceKind kind, const std::string& deviceId, bool createAccount,
                       ResultHandler<BackendLoginResult> onResult, ErrorHandler onError);
  void UpdatePlayerStatistics(const std::vector<StatisticValue>& statistics, DoneHandler onResult,
                              ErrorHandler onError);
  /// All statistics of the signed-in player.
  void GetPlayerStatistics(ResultHandler<std::vector<StatisticValue>> onResult,
                           ErrorHandler onError);
  void UpdateUserData(const std::map<std::string, std::string>& data, DoneHandler onResult,
                      ErrorHandler onError);
  /// All user data of `playerId` (the server answers only for the signed-in player).
  void GetUserData(const std::string& playerId,
                   ResultHandler<std::map<std::string, UserDataRecord>> onResult,
                   ErrorHandler onError);
  /// Sends `score` to `board`. The server takes a distance only up to the player's stored
  /// "top_distance", so a score above the last distance this client stored waits until a
  /// statistics update carrying one at least as large has succeeded, then goes out (the best
  /// waiting score per board). The handler gets the player's rank.
  void SubmitScore(const std::string& board, std::int32_t score, ResultHandler<int> onResult,
                   ErrorHandler onError);

  /// Requests sent and not yet delivered.
  std::size_t Pending() const { return handlers.size(); }
  /// Frame step 1: runs the handlers of the requests that finished since the last frame.
  void RunStage(Scene& scene, float deltaTime) override;

 protected:
  struct HttpRequest {
    std::string Method;  // "GET", "PUT", "POST"
    std::string Path;    // from the server's root, e.g. "/v1/login"
    std::string Body;    // JSON, empty for GET
    std::string BearerToken;
  };
  struct HttpResponse {
    int Status = 0;  // 0: no answer (TransportError says why)
    std::string Body;
    std::string TransportError;
  };
  /// Sends `request` off the main thread with a 5 s time-out; calls Finish(ticket, ...) once,
  /// from any thread. Finish after the client is destroyed must not happen (stop the work first).
  virtual void Start(std::uint64_t ticket, HttpRequest request) = 0;
  /// Thread-safe: hands a finished request back for delivery in the next frame step 1.
  void Finish(std::uint64_t ticket, HttpResponse response);

  static constexpr int TimeoutSeconds = 5;

 private:
  using ResponseHandler = std::function<void(const HttpResponse&)>;
  void Send(std::string method, std::string path, std::string body, bool signedIn,
            std::function<void(const std::string& body)> onSuccess, ErrorHandler onError);
  void SendWaitingScores();
  /// Delivers `error` to `onError` in the next frame step 1.
  void Defer(ErrorHandler onError, BackendError error);

  Scene& scene;
  BackendClientSettings settings;
  std::string playerId;
  std::string sessionToken;
  std::uint64_t nextTicket = 1;
  std::map<std::uint64_t, ResponseHandler> handlers;  // main thread only
  std::mutex finishedMutex;
  std::vector<std::pair<std::uint64_t, HttpResponse>> finished;  // guarded by finishedMutex
  std::optional<std::int32_t> storedTopDistance;  // the last "top_distance" the server took
  struct WaitingScore {
    std::int32_t Score;
    ResultHandler<int> OnResult;
    ErrorHandler OnError;
  };
  std::map<std::string, WaitingScore> waitingScores;  // by board
};
