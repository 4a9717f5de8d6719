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

/// Which table of a board a read is for: every score ever, or this week's (from Monday 00:00 UTC).
enum class EBoardPeriod { ALL_TIME, THIS_WEEK };

/// A row of a score board as the server shows it.
struct BoardRow {
  int Rank = 0;  // 1 = best; equal scores rank by who reached them first
  std::string PlayerId;
  std::string Name;     // the shirt name; "Player" for one the server cannot show
  std::string Country;  // the flag's code ("NL"); empty when the player has none
  std::int64_t Score = 0;
  bool Hidden = false;  // the player's own score while it waits for review (no one else sees it)
  bool operator==(const BoardRow&) const = default;
};

/// One read of a board: its best rows and, for a signed-in player, the player's own row with the
/// rows about it.
struct BoardPage {
  EBoardPeriod Period = EBoardPeriod::ALL_TIME;
  std::string Week;         // a weekly board's week ("2027-W01"); empty for all time
  std::int64_t EndsAt = 0;  // when that week ends (Monday 00:00 UTC), seconds since 1970 UTC
  std::vector<BoardRow> Top;
  std::optional<BoardRow> Own;   // none: no score of the player here (or no session was sent)
  std::vector<BoardRow> Around;  // rows above and below the player's own (its own included)
                                 // when it is not among Top; empty otherwise
  /// Reads a board answer of the server (and a copy kept of one); none when the text is not one.
  /// Rows without a rank or a score are left out; a name that is missing, too long or not text
  /// reads as "Player" or is cut to its limit.
  static std::optional<BoardPage> FromJson(const std::string& text);
  /// The page in the server's words, as FromJson reads it back.
  std::string ToJson() const;
};

/// What the server made of a score: the player's rank and best on the board of all time and of
/// this week.
struct ScoreResult {
  int Rank = 0;
  std::int64_t Best = 0;
  int WeekRank = 0;
  std::int64_t WeekBest = 0;
  bool Hidden = false;  // the best waits for review: only the player sees it on the board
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
  /// True while a login has been sent and has not come back.
  bool IsLoggingIn() const { return loginsUnderWay > 0; }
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
  /// waiting score per board). The server keeps it as the player's best of all time and, unless
  /// `thisWeek` is false (a record set before), of this week where it beats them; the handler
  /// gets the player's ranks.
  void SubmitScore(const std::string& board, std::int32_t score,
                   ResultHandler<ScoreResult> onResult, ErrorHandler onError, bool thisWeek = true);
  /// Reads `board`: its best `top` rows and, when signed in, the player's own row with `around`
  /// rows above and below it. Sent without a session when not signed in (no own row then).
  void GetBoard(const std::string& board, EBoardPeriod period, int top, int around,
                ResultHandler<BoardPage> onResult, ErrorHandler onError);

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
  /// Whether a request carries the session: it must (refused at once when not signed in), or it
  /// goes with one when there is one.
  enum class ESession { NONE, REQUIRED, WHEN_SIGNED_IN };
  void Send(std::string method, std::string path, std::string body, ESession session,
            std::function<void(const std::string& body)> onSuccess, ErrorHandler onError);
  void SendWaitingScores();
  /// Delivers `error` to `onError` in the next frame step 1.
  void Defer(ErrorHandler onError, BackendError error);

  Scene& scene;
  BackendClientSettings settings;
  std::string playerId;
  std::string sessionToken;
  std::uint64_t nextTicket = 1;
  int loginsUnderWay = 0;
  std::map<std::uint64_t, ResponseHandler> handlers;  // main thread only
  std::mutex finishedMutex;
  std::vector<std::pair<std::uint64_t, HttpResponse>> finished;  // guarded by finishedMutex
  std::optional<std::int32_t> storedTopDistance;  // the last "top_distance" the server took
  struct WaitingScore {
    std::string Board;
    bool ThisWeek = true;
    std::int32_t Score;
    ResultHandler<ScoreResult> OnResult;
    ErrorHandler OnError;
  };
  std::map<std::string, WaitingScore> waitingScores;  // by board, and whether for this week
};
