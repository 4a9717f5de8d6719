/*
 * Turns calls for login, statistics, user data and boards into HTTP requests, and their answers
 * into typed results. A call goes through Send, which files a handler under a ticket and passes
 * the request to the transport's Start. The transport reports back through Finish, which only
 * queues the response, and RunStage later takes the queue and runs the matching handlers. Refusals
 * made locally take the same road through Defer. Login sets the token and player that later
 * requests use, and a stored top distance releases the scores that SubmitScore held back.
 */
#include "platform/backend_client.h"

#include <exception>
#include <limits>

#include "platform/backend_wire.h"
#include "platform/json.h"
#include "platform/log.h"

namespace {

// The pointers come from string views over literals, so they are zero-terminated and live as long
// as the program. A constant that viewed part of a longer string would break this use of data(). A
// value outside the enum reads as the custom kind.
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
  // With exceptions switched off, a syntax error yields a discarded value instead of a throw. The
  // object check matters to the callers, because value() on an array or a number would throw.
  Json document = Json::parse(body, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return std::nullopt;
  return document;
}

// Gives none for anything but a whole number in range, so a missing key (read as null), a string
// or 3.0 is refused instead of converted.
std::optional<std::int32_t> Int32(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  // The parser keeps non-negative numbers as unsigned 64-bit, so these are compared before any
  // cast. For example, 3000000000 is above 2147483647 and gives none, where a plain narrowing
  // would turn it negative.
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

// Status 200 is kept because the server did answer and only the body was unusable. Callers can
// thus tell this from status 0, where no answer came.
BackendError MalformedAnswer(const char* what) {
  return BackendError{200, std::string("the server's answer to ") + what + " is not readable"};
}

std::optional<std::int64_t> Int64(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  // Only unsigned values can exceed the signed range. Without this test 18446744073709551615 would
  // come out as -1.
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return value.get<std::int64_t>();
}

std::string Text(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// A board row, or none when it has no whole rank and score.
std::optional<BoardRow> ReadRow(const Json& item) {
  // Also covers "own": null, which the server sends for a player without a score: it simply reads
  // as no row.
  if (!item.is_object()) return std::nullopt;
  const std::optional<std::int32_t> rank = Int32(item.value("rank", Json()));
  const std::optional<std::int64_t> score = Int64(item.value("score", Json()));
  if (!rank || *rank < 1 || !score) return std::nullopt;
  BoardRow row;
  row.Rank = *rank;
  row.Score = *score;
  row.PlayerId = Text(item, "player_id");
  row.Name = Text(item, "name");
  std::size_t characters = 0;
  // Counts code points, not bytes. The count is complete only when the text is valid, so the
  // invalid case is tested first below.
  bool valid = BackendWire::ForEachCodePoint(row.Name, [&](char32_t) { ++characters; });
  if (!valid || row.Name.empty()) {
    row.Name = std::string(BackendWire::UnnamedPlayer);
  } else if (characters > BackendWire::MaxNameLength) {
    // Cut at the limit's code point, never inside a character.
    std::size_t cut = 0, kept = 0;
    // Each round keeps one character: it steps over the lead byte, then over the continuation
    // bytes (10xxxxxx). With a limit of 12, "ÀBCDEFGHIJKLM" has 13 characters in 14 bytes; À takes
    // two bytes, so the cut lands at byte 13 and drops only the M. The text is known to be valid
    // and longer than the limit here, so the outer loop cannot run past its end.
    while (kept < BackendWire::MaxNameLength) {
      ++kept;
      do ++cut;
      while (cut < row.Name.size() && (static_cast<unsigned char>(row.Name[cut]) & 0xC0) == 0x80);
    }
    row.Name.resize(cut);
  }
  row.Country = Text(item, "country");
  // A malformed code costs the row its flag, not its place on the board.
  if (!BackendWire::IsCountryCode(row.Country)) row.Country.clear();
  const Json hidden = item.value("hidden", Json(false));
  row.Hidden = hidden.is_boolean() && hidden.get<bool>();
  return row;
}

// A missing or non-array list gives no rows, and one unreadable row does not discard its
// neighbours.
std::vector<BoardRow> ReadRows(const Json& answer, const char* key) {
  std::vector<BoardRow> rows;
  const auto list = answer.find(key);
  if (list == answer.end() || !list->is_array()) return rows;
  for (const Json& item : *list)
    if (std::optional<BoardRow> row = ReadRow(item)) rows.push_back(std::move(*row));
  return rows;
}

}  // namespace

std::optional<BoardPage> BoardPage::FromJson(const std::string& text) {
  const std::optional<Json> answer = ParseObject(text);
  // "top" is the one field a page cannot do without; an empty array is enough. The other fields
  // fall back to defaults: a period other than "week" reads as all time, and an unreadable end
  // time as 0.
  if (!answer || !answer->value("top", Json()).is_array()) return std::nullopt;
  BoardPage page;
  page.Period = Text(*answer, "period") == BackendWire::PeriodWeek ? EBoardPeriod::THIS_WEEK
                                                                   : EBoardPeriod::ALL_TIME;
  page.Week = Text(*answer, "week");
  page.EndsAt = Int64(answer->value("ends_at", Json())).value_or(0);
  page.Top = ReadRows(*answer, "top");
  page.Around = ReadRows(*answer, "around");
  if (const auto own = answer->find("own"); own != answer->end()) page.Own = ReadRow(*own);
  return page;
}

std::string BoardPage::ToJson() const {
  const auto row = [](const BoardRow& r) {
    Json item = {{"rank", r.Rank},
                 {"player_id", r.PlayerId},
                 {"name", r.Name},
                 {"country", r.Country},
                 {"score", r.Score}};
    // Hidden, the week and the end time are written only when set. FromJson reads their absence as
    // the same defaults, so nothing is lost on the way back.
    if (r.Hidden) item["hidden"] = true;
    return item;
  };
  const auto rows = [&](const std::vector<BoardRow>& list) {
    Json out = Json::array();
    for (const BoardRow& r : list) out.push_back(row(r));
    return out;
  };
  Json page = {{"period", Period == EBoardPeriod::THIS_WEEK ? BackendWire::PeriodWeek
                                                            : BackendWire::PeriodAllTime},
               {"top", rows(Top)},
               {"own", Own ? row(*Own) : Json()},
               {"around", rows(Around)}};
  if (!Week.empty()) page["week"] = Week;
  if (EndsAt) page["ends_at"] = EndsAt;
  // Bytes that are not valid UTF-8 are written as the replacement character; the default handler
  // would throw.
  return page.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string BackendError::GenerateErrorReport() const {
  if (HttpStatus == 0) return "no answer from the backend: " + ErrorMessage;
  return "HTTP " + std::to_string(HttpStatus) + ": " + ErrorMessage;
}

// TitleId is declared before settings, so it is copied before settings_ is moved from. Members are
// initialised in declaration order, whatever the order written here, so moving TitleId below
// settings in the class would leave it with a moved-from string.
BackendClient::BackendClient(Scene& scene_, BackendClientSettings settings_)
    : TitleId(settings_.TitleId), scene(scene_), settings(std::move(settings_)) {
  scene.SetService<BackendClient>(this);
  scene.AddStage(EFrameStage::INPUT, *this, StageOrder::Last);  // after the interface's routing
}

BackendClient::~BackendClient() {
  scene.RemoveStage(*this);
  // The service slot is cleared only while it still names this client, so one registered later
  // stays in place.
  if (scene.TryService<BackendClient>() == this) scene.SetService<BackendClient>(nullptr);
}

// Touches nothing but the guarded queue, because it may run on a transport's thread while the main
// thread uses handlers.
void BackendClient::Finish(std::uint64_t ticket, HttpResponse response) {
  std::lock_guard lock(finishedMutex);
  finished.emplace_back(ticket, std::move(response));
}

void BackendClient::RunStage(Scene&, float) {
  std::vector<std::pair<std::uint64_t, HttpResponse>> done;
  {
    // The queue is swapped out so that handlers run without the lock. A handler may make a new
    // request that is refused at once, which calls Finish and takes this same mutex; holding it
    // here would deadlock. What finishes during the loop waits for the next frame.
    std::lock_guard lock(finishedMutex);
    done.swap(finished);
  }
  for (auto& [ticket, response] : done) {
    const auto it = handlers.find(ticket);
    // A ticket is good for one delivery: a second Finish with the same number finds no handler and
    // is dropped.
    if (it == handlers.end()) continue;
    ResponseHandler handler = std::move(it->second);
    // Erased before the call, so the handler may add requests to the map freely and Pending no
    // longer counts the one being delivered.
    handlers.erase(it);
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
  // The empty response only triggers delivery; the handler above ignores it and reports the
  // captured error.
  Finish(ticket, HttpResponse{});
}

// Runs one request and sorts its outcome: 200 goes to onSuccess, everything else to onError,
// including other 2xx statuses. onSuccess must not be empty, as it is called unchecked, while
// onError may be.
void BackendClient::Send(std::string method, std::string path, std::string body, ESession session,
                         std::function<void(const std::string& body)> onSuccess,
                         ErrorHandler onError) {
  // Holds its own copy of onError, which leaves the parameter free to be moved into Defer below.
  const auto fail = [onError](const BackendError& error) {
    if (onError) onError(error);
  };
  if (session == ESession::REQUIRED && !IsSignedIn()) {
    Defer(std::move(onError), BackendError{401, "not logged in"});
    return;
  }
  const std::uint64_t ticket = nextTicket++;
  handlers[ticket] = [this, fail, onSuccess](const HttpResponse& response) {
    if (response.Status == 200) return onSuccess(response.Body);
    if (response.Status == 0) return fail(BackendError{0, response.TransportError});
    const std::optional<Json> answer = ParseObject(response.Body);
    std::string message = "the server refused the request";
    if (answer && answer->contains("error") && (*answer)["error"].is_string())
      message = (*answer)["error"].get<std::string>();
    // Cleared before the caller's handler runs, so that IsSignedIn is already false there and it
    // can start a new login.
    if (response.Status == 401) sessionToken.clear();  // the session is over: log in again
    fail(BackendError{response.Status, message});
  };
  Start(ticket, HttpRequest{std::move(method), std::move(path), std::move(body),
                            session == ESession::NONE ? std::string() : sessionToken});
}

void BackendClient::LoginWithDevice(EDeviceKind kind, const std::string& deviceId,
                                    bool createAccount, ResultHandler<BackendLoginResult> onResult,
                                    ErrorHandler onError) {
  const Json body = {{"title", TitleId},
                     {"kind", KindName(kind)},
                     {"device_id", deviceId},
                     {"create", createAccount}};
  // A count, not a flag, because logins may overlap: with two sent, the first to return leaves 1
  // and IsLoggingIn stays true. Both outcomes lower it before calling the caller's handler.
  ++loginsUnderWay;
  const auto loginEnded = [this] { --loginsUnderWay; };
  Send(
      "POST", std::string(BackendWire::LoginPath), body.dump(), ESession::NONE,
      [this, onResult, onError, loginEnded](const std::string& text) {
        loginEnded();
        const std::optional<Json> answer = ParseObject(text);
        // The three fields are checked before any state changes, so an unreadable answer leaves
        // the earlier player and session as they were.
        if (!answer || !answer->value("player_id", Json()).is_string() ||
            !answer->value("session_token", Json()).is_string() ||
            !answer->value("created", Json()).is_boolean()) {
          if (onError) onError(MalformedAnswer("the login"));
          return;
        }
        playerId = (*answer)["player_id"].get<std::string>();
        sessionToken = (*answer)["session_token"].get<std::string>();
        // The stored distance belonged to the session before. Until this login stores one of its
        // own, new scores wait.
        storedTopDistance.reset();
        if (onResult) onResult(BackendLoginResult{(*answer)["created"].get<bool>(), playerId});
      },
      [onError, loginEnded](const BackendError& error) {
        loginEnded();
        if (onError) onError(error);
      });
}

void BackendClient::UpdatePlayerStatistics(const std::vector<StatisticValue>& statistics,
                                           DoneHandler onResult, ErrorHandler onError) {
  // Starts as an array so that an empty list is sent as [] and not as null.
  Json list = Json::array();
  std::optional<std::int32_t> topDistance;
  for (const StatisticValue& s : statistics) {
    list.push_back({{"name", s.StatisticName}, {"value", s.Value}});
    // Remembered now but applied only once the server has accepted the update. If the name occurs
    // twice, the last value counts.
    if (s.StatisticName == "top_distance") topDistance = s.Value;
  }
  Send(
      "PUT",
      std::string(BackendWire::PlayersPath) + playerId + std::string(BackendWire::StatisticsSuffix),
      Json{{"statistics", list}}.dump(), ESession::REQUIRED,
      [this, topDistance, onResult](const std::string&) {
        if (topDistance) {
          // Takes the value just accepted even when it is lower than the one before. Waiting
          // scores go out before the caller hears of the success.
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
      {}, ESession::REQUIRED,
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
  // An explicit object, so that an empty map is sent as {} and not as null.
  Json entries = Json::object();
  for (const auto& [key, value] : data) entries[key] = value;
  Send(
      "PUT",
      std::string(BackendWire::PlayersPath) + playerId + std::string(BackendWire::UserDataSuffix),
      Json{{"data", entries}}.dump(), ESession::REQUIRED,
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
      {}, ESession::REQUIRED,
      [onResult, onError](const std::string& text) {
        const std::optional<Json> answer = ParseObject(text);
        if (!answer || !answer->value("data", Json()).is_object()) {
          if (onError) onError(MalformedAnswer("a user-data request"));
          return;
        }
        std::map<std::string, UserDataRecord> data;
        for (const auto& [key, record] : (*answer)["data"].items()) {
          // A record without a text value is skipped, but one with an unreadable time is kept with
          // time 0.
          if (!record.is_object() || !record.value("value", Json()).is_string()) continue;
          const Json updated = record.value("updated", Json(0));
          data[key] = UserDataRecord{record["value"].get<std::string>(),
                                     updated.is_number_integer() ? updated.get<std::int64_t>() : 0};
        }
        if (onResult) onResult(data);
      },
      std::move(onError));
}

void BackendClient::SubmitScore(const std::string& board, std::int32_t score,
                                ResultHandler<ScoreResult> onResult, ErrorHandler onError,
                                bool thisWeek) {
  // With 100 stored, a score of 120 waits and one of 100 is sent at once. With nothing stored yet,
  // every score waits.
  if (!storedTopDistance || *storedTopDistance < score) {
    // The suffix gives weekly and all-time-only scores of one board separate places, so neither
    // pushes the other out.
    const std::string key = board + (thisWeek ? "" : "#all-time");
    const auto waiting = waitingScores.find(key);
    // One score waits per key and the loser's caller is told through its error handler. If 120
    // waits, 110 is turned away, while 130 takes its place; an equal score also replaces the
    // waiting one.
    if (waiting != waitingScores.end() && waiting->second.Score > score) {
      Defer(std::move(onError), BackendError{0, "a better score is already waiting to be sent"});
      return;
    }
    if (waiting != waitingScores.end())
      Defer(std::move(waiting->second.OnError),
            BackendError{0, "replaced by a better score waiting to be sent"});
    waitingScores[key] =
        WaitingScore{board, thisWeek, score, std::move(onResult), std::move(onError)};
    return;
  }
  Send(
      "POST", std::string(BackendWire::BoardsPath) + board + std::string(BackendWire::ScoresSuffix),
      Json{{"score", score}, {"this_week", thisWeek}}.dump(), ESession::REQUIRED,
      [onResult, onError](const std::string& text) {
        const std::optional<Json> answer = ParseObject(text);
        const std::optional<std::int32_t> rank =
            answer ? Int32(answer->value("rank", Json())) : std::nullopt;
        // Only the rank is required; the other numbers read as 0 when they are missing or out of
        // range.
        if (!rank) {
          if (onError) onError(MalformedAnswer("a score"));
          return;
        }
        ScoreResult result;
        result.Rank = *rank;
        result.Best = Int64(answer->value("best", Json())).value_or(0);
        result.WeekRank = Int32(answer->value("week_rank", Json())).value_or(0);
        result.WeekBest = Int64(answer->value("week_best", Json())).value_or(0);
        const Json hidden = answer->value("hidden", Json(false));
        result.Hidden = hidden.is_boolean() && hidden.get<bool>();
        if (onResult) onResult(result);
      },
      std::move(onError));
}

void BackendClient::GetBoard(const std::string& board, EBoardPeriod period, int top, int around,
                             ResultHandler<BoardPage> onResult, ErrorHandler onError) {
  // For the weekly board with 10 top rows and 3 around, this gives "?period=week&top=10&around=3".
  // The counts are passed on as given, without limiting them here.
  const std::string query =
      std::string("?period=") +
      std::string(period == EBoardPeriod::THIS_WEEK ? BackendWire::PeriodWeek
                                                    : BackendWire::PeriodAllTime) +
      "&top=" + std::to_string(top) + "&around=" + std::to_string(around);
  Send(
      "GET", std::string(BackendWire::BoardsPath) + board + query, {}, ESession::WHEN_SIGNED_IN,
      [onResult, onError](const std::string& text) {
        std::optional<BoardPage> page = BoardPage::FromJson(text);
        if (!page) {
          if (onError) onError(MalformedAnswer("a board read"));
          return;
        }
        if (onResult) onResult(*page);
      },
      std::move(onError));
}

void BackendClient::SendWaitingScores() {
  for (auto it = waitingScores.begin(); it != waitingScores.end();) {
    // Must remain the exact opposite of the waiting test in SubmitScore. Otherwise the call below
    // would put the score back into the map this loop is walking.
    if (storedTopDistance && it->second.Score <= *storedTopDistance) {
      // Moved out and erased first, so the entry is gone whatever becomes of the request. If the
      // session has ended meanwhile, the caller gets the 401 error and the score does not wait
      // again.
      WaitingScore waiting = std::move(it->second);
      it = waitingScores.erase(it);
      SubmitScore(waiting.Board, waiting.Score, std::move(waiting.OnResult),
                  std::move(waiting.OnError), waiting.ThisWeek);
    } else {
      ++it;
    }
  }
}
