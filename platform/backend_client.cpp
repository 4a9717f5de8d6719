/*
 * Turns calls for the game server into JSON requests with tickets, and turns the replies back into
 * handler calls. Send files a response handler under a ticket and passes the request to Start; the
 * transport gives the outcome to Finish, which queues it under a mutex; RunStage empties that
 * queue and runs the handlers. Failures found before anything is sent go through Defer and take
 * the same queue. A login has to succeed first, because it supplies the player id and session
 * token that later requests are built from. Scores above the stored top distance are held back
 * until a statistics update catches up with them.
 */
#include "platform/backend_client.h"

#include <exception>
#include <limits>

#include "platform/backend_wire.h"
#include "platform/json.h"
#include "platform/log.h"

namespace {

// data() works as a C string here because these views cover whole string literals, which end in a
// zero. CUSTOM and a value outside the enum both end at the last return.
const char* KindName(EDeviceKind kind) {
  switch (kind) {
    case EDeviceKind::ANDROID:
      return BackendWire::KindAndroid.data();
    case EDeviceKind::IOS:
      return BackendWire::KindIos.data();
    case EDeviceKind::CUSTOM:
      break;
  }
  return BackendWire::KindCustom.data();
}

/// The body as a JSON object, or none when the server's answer is not one.
std::optional<Json> ParseObject(const std::string& body) {
  // The last argument turns exceptions off, so bad text gives a discarded value, which the next
  // line checks for.
  Json document = Json::parse(body, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return std::nullopt;
  return document;
}

// Gives none instead of a truncated number: 2147483647 passes, while 2147483648, 1.0 and a missing
// (null) value do not.
std::optional<std::int32_t> Int32(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  // Parsed non-negative integers are held as unsigned and have to be compared as such. Read as
  // signed 64-bit, 18446744073709551615 would turn into -1 and pass the range check below.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  const auto v = value.get<std::int64_t>();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// The status is 200 because this is used only in success handlers, which Send runs for no other
// status.
BackendError MalformedAnswer(const char* what) {
  return BackendError{200, std::string("the server's answer to ") + what + " is not readable"};
}

}  // namespace

std::string BackendError::GenerateErrorReport() const {
  if (HttpStatus == 0) return "no answer from the backend: " + ErrorMessage;
  return "HTTP " + std::to_string(HttpStatus) + ": " + ErrorMessage;
}

// TitleId is declared before settings, so it is initialised first and copies its text before
// settings_ is moved from. Changing the order of the members would change that.
BackendClient::BackendClient(Scene& scene_, BackendClientSettings settings_)
    : TitleId(settings_.TitleId), scene(scene_), settings(std::move(settings_)) {
  scene.SetService<BackendClient>(this);
  scene.AddStage(EFrameStage::INPUT, *this, StageOrder::Last);  // after the interface's routing
}

BackendClient::~BackendClient() {
  scene.RemoveStage(*this);
  // The service entry is cleared only if it still points here, so another client registered since
  // then stays in place.
  if (scene.TryService<BackendClient>() == this) scene.SetService<BackendClient>(nullptr);
}

void BackendClient::Finish(std::uint64_t ticket, HttpResponse response) {
  std::lock_guard lock(finishedMutex);
  finished.emplace_back(ticket, std::move(response));
}

void BackendClient::RunStage(Scene&, float) {
  std::vector<std::pair<std::uint64_t, HttpResponse>> done;
  {
    // Held only for the swap. Handlers may call Defer, which locks the same mutex again through
    // Finish; what they queue waits for the next frame.
    std::lock_guard lock(finishedMutex);
    done.swap(finished);
  }
  for (auto& [ticket, response] : done) {
    const auto it = handlers.find(ticket);
    // A ticket without a handler is skipped, so a second Finish for a request that was already
    // delivered does nothing.
    if (it == handlers.end()) continue;
    // Moved out and erased before the call, so the handler can start new requests and no longer
    // counts in Pending.
    ResponseHandler handler = std::move(it->second);
    handlers.erase(it);
    // Caught per handler, so one that throws does not cost the rest of the batch their results.
    try {
      handler(response);
    } catch (const std::exception& error) {
      Debug::LogError(std::string("BackendClient: a result handler failed: ") + error.what());
    }
  }
}

void BackendClient::Defer(ErrorHandler onError, BackendError error) {
  // Answered in the next frame step 1 like any other outcome, never inside the call.
  const std::uint64_t ticket = nextTicket++;
  handlers[ticket] = [onError = std::move(onError), error](const HttpResponse&) {
    if (onError) onError(error);
  };
  // The empty response only makes the ticket due; the handler above ignores it and passes on the
  // stored error.
  Finish(ticket, HttpResponse{});
}

void BackendClient::Send(std::string method, std::string path, std::string body, bool signedIn,
                         std::function<void(const std::string& body)> onSuccess,
                         ErrorHandler onError) {
  // Takes its own copy of onError, which stays usable after onError is moved into Defer below.
  const auto fail = [onError](const BackendError& error) {
    if (onError) onError(error);
  };
  if (signedIn && !IsSignedIn()) {
    Defer(std::move(onError), BackendError{401, "not logged in"});
    return;
  }
  const std::uint64_t ticket = nextTicket++;
  handlers[ticket] = [this, fail, onSuccess](const HttpResponse& response) {
    // Only 200 is a success; a 204, for example, would go on to the error path.
    if (response.Status == 200) return onSuccess(response.Body);
    if (response.Status == 0) return fail(BackendError{0, response.TransportError});
    const std::optional<Json> answer = ParseObject(response.Body);
    std::string message = "the server refused the request";
    if (answer && answer->contains("error") && (*answer)["error"].is_string())
      message = (*answer)["error"].get<std::string>();
    // Cleared before fail runs, so the error handler already sees IsSignedIn() as false and can
    // log in again.
    if (response.Status == 401) sessionToken.clear();  // the session is over: log in again
    fail(BackendError{response.Status, message});
  };
  Start(ticket, HttpRequest{std::move(method), std::move(path), std::move(body),
                            signedIn ? sessionToken : std::string()});
}

void BackendClient::LoginWithDevice(EDeviceKind kind, const std::string& deviceId,
                                    bool createAccount, ResultHandler<BackendLoginResult> onResult,
                                    ErrorHandler onError) {
  const Json body = {{"title", TitleId},
                     {"kind", KindName(kind)},
                     {"device_id", deviceId},
                     {"create", createAccount}};
  Send(
      "POST", std::string(BackendWire::LoginPath), body.dump(), false,
      [this, onResult, onError](const std::string& text) {
        const std::optional<Json> answer = ParseObject(text);
        // A missing key reads as null and fails its type check, so all three fields are known to
        // be good before any sign-in state changes.
        if (!answer || !answer->value("player_id", Json()).is_string() ||
            !answer->value("session_token", Json()).is_string() ||
            !answer->value("created", Json()).is_boolean()) {
          if (onError) onError(MalformedAnswer("the login"));
          return;
        }
        playerId = (*answer)["player_id"].get<std::string>();
        sessionToken = (*answer)["session_token"].get<std::string>();
        // The stored distance belonged to the login before this one. Until a new statistics update
        // succeeds, every submitted score waits.
        storedTopDistance.reset();
        if (onResult) onResult(BackendLoginResult{(*answer)["created"].get<bool>(), playerId});
      },
      std::move(onError));
}

void BackendClient::UpdatePlayerStatistics(const std::vector<StatisticValue>& statistics,
                                           DoneHandler onResult, ErrorHandler onError) {
  // Starts as an array so that an empty list is sent as [] and not as null.
  Json list = Json::array();
  std::optional<std::int32_t> topDistance;
  for (const StatisticValue& s : statistics) {
    list.push_back({{"name", s.StatisticName}, {"value", s.Value}});
    // If the name occurs more than once, the last value counts.
    if (s.StatisticName == "top_distance") topDistance = s.Value;
  }
  Send(
      "PUT",
      std::string(BackendWire::PlayersPath) + playerId + std::string(BackendWire::StatisticsSuffix),
      Json{{"statistics", list}}.dump(), true,
      [this, topDistance, onResult](const std::string&) {
        // Remembered only now that the server has accepted the update, and waiting scores are sent
        // before the caller hears of it.
        if (topDistance) {
          storedTopDistance = topDistance;
          SendWaitingScores();
        }
        if (onResult) onResult();
      },
      std::move(onError));
}

void BackendClient::GetPlayerStatistics(ResultHandler<std::vector<StatisticValue>> onResult,
                                        ErrorHandler onError) {
  Send(
      "GET",
      std::string(BackendWire::PlayersPath) + playerId + std::string(BackendWire::StatisticsSuffix),
      {}, true,
      [onResult, onError](const std::string& text) {
        const std::optional<Json> answer = ParseObject(text);
        if (!answer || !answer->value("statistics", Json()).is_array()) {
          if (onError) onError(MalformedAnswer("a statistics request"));
          return;
        }
        std::vector<StatisticValue> statistics;
        for (const Json& item : (*answer)["statistics"]) {
          // An entry that is not a named 32-bit integer is left out; the others still count.
          if (!item.is_object() || !item.value("name", Json()).is_string()) continue;
          const std::optional<std::int32_t> value = Int32(item.value("value", Json()));
          if (!value) continue;
          statistics.push_back({item["name"].get<std::string>(), *value});
        }
        if (onResult) onResult(statistics);
      },
      std::move(onError));
}

void BackendClient::UpdateUserData(const std::map<std::string, std::string>& data,
                                   DoneHandler onResult, ErrorHandler onError) {
  // Starts as an object so that an empty map is sent as {} and not as null.
  Json entries = Json::object();
  for (const auto& [key, value] : data) entries[key] = value;
  Send(
      "PUT",
      std::string(BackendWire::PlayersPath) + playerId + std::string(BackendWire::UserDataSuffix),
      Json{{"data", entries}}.dump(), true,
      [onResult](const std::string&) {
        if (onResult) onResult();
      },
      std::move(onError));
}

void BackendClient::GetUserData(const std::string& ofPlayer,
                                ResultHandler<std::map<std::string, UserDataRecord>> onResult,
                                ErrorHandler onError) {
  Send(
      "GET",
      std::string(BackendWire::PlayersPath) + ofPlayer + std::string(BackendWire::UserDataSuffix),
      {}, true,
      [onResult, onError](const std::string& text) {
        const std::optional<Json> answer = ParseObject(text);
        if (!answer || !answer->value("data", Json()).is_object()) {
          if (onError) onError(MalformedAnswer("a user-data request"));
          return;
        }
        std::map<std::string, UserDataRecord> data;
        for (const auto& [key, record] : (*answer)["data"].items()) {
          if (!record.is_object() || !record.value("value", Json()).is_string()) continue;
          // A missing or non-integer time becomes 0 and the entry is kept; only an entry without a
          // string value is dropped.
          const Json updated = record.value("updated", Json(0));
          data[key] = UserDataRecord{record["value"].get<std::string>(),
                                     updated.is_number_integer() ? updated.get<std::int64_t>() : 0};
        }
        if (onResult) onResult(data);
      },
      std::move(onError));
}

// With 120 stored, a score of 100 is sent at once and 150 waits. While it waits, neither handler
// runs and Pending does not count it. If 140 then comes for the same board, it fails and 150
// stays; a second 150 or a 160 takes its place.
void BackendClient::SubmitScore(const std::string& board, std::int32_t score,
                                ResultHandler<int> onResult, ErrorHandler onError) {
  if (!storedTopDistance || *storedTopDistance < score) {
    const auto waiting = waitingScores.find(board);
    if (waiting != waitingScores.end() && waiting->second.Score > score) {
      Defer(std::move(onError), BackendError{0, "a better score is already waiting to be sent"});
      return;
    }
    // The older entry's error handler has to be taken out before the assignment below overwrites
    // it.
    if (waiting != waitingScores.end())
      Defer(std::move(waiting->second.OnError),
            BackendError{0, "replaced by a better score waiting to be sent"});
    waitingScores[board] = WaitingScore{score, std::move(onResult), std::move(onError)};
    return;
  }
  Send(
      "POST", std::string(BackendWire::BoardsPath) + board + std::string(BackendWire::ScoresSuffix),
      Json{{"score", score}}.dump(), true,
      [onResult, onError](const std::string& text) {
        const std::optional<Json> answer = ParseObject(text);
        const std::optional<std::int32_t> rank =
            answer ? Int32(answer->value("rank", Json())) : std::nullopt;
        if (!rank) {
          if (onError) onError(MalformedAnswer("a score"));
          return;
        }
        if (onResult) onResult(*rank);
      },
      std::move(onError));
}

// With 150 now stored, a waiting 140 goes out and a 160 stays. An entry leaves the map before its
// request is answered, so a failed send is reported to its error handler and not queued again.
void BackendClient::SendWaitingScores() {
  for (auto it = waitingScores.begin(); it != waitingScores.end();) {
    if (storedTopDistance && it->second.Score <= *storedTopDistance) {
      // The entry and its key are taken out first because erase destroys both. SubmitScore then
      // goes straight to Send, since the score is within the stored distance, and leaves this map
      // alone during the loop.
      WaitingScore waiting = std::move(it->second);
      const std::string board = it->first;
      it = waitingScores.erase(it);
      SubmitScore(board, waiting.Score, std::move(waiting.OnResult), std::move(waiting.OnError));
    } else {
      ++it;
    }
  }
}
