/*
 * Answers the game's HTTP calls from the shared storage. The constructor fills the route table;
 * Handle matches a request to a route and passes it to Serve, which applies the address limit, the
 * replica rule and test faults before the handler runs, and turns thrown errors into answers.
 * Handlers write into one response, which a single finish step measures, gives CORS headers and
 * sends. Login differs: it hands that finish step to storage and is answered later. The fault
 * table has a mutex of its own, and the pinned board clock is an atomic value.
 */
#include "server/game_server.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/backend_wire.h"
#include "server/board_week.h"
#include "server/progress_rules.h"

namespace Server {
namespace {

using Json = nlohmann::json;

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Sets only status, type and body, so headers put on the response beforehand, such as Retry-After
// or WWW-Authenticate, stay.
void Reply(HttpResponse& response, int status, const Json& body) {
  response.Status = status;
  response.ContentType = "application/json";
  response.Body = body.dump();
}

void Fail(HttpResponse& response, int status, const std::string& message) {
  Reply(response, status, Json{{"error", message}});
}

/// The request's JSON object, or none with 400 answered.
std::optional<Json> ReadBody(const HttpRequest& request, HttpResponse& response) {
  // With exceptions off, a parse failure gives a discarded value, and so does an empty body. That
  // is tested before the object check so that broken text and a wrong type get different messages.
  Json body = Json::parse(request.Body, nullptr, false);
  if (body.is_discarded()) {
    Fail(response, 400, "the body is not valid JSON");
    return std::nullopt;
  }
  if (!body.is_object()) {
    Fail(response, 400, "the body must be a JSON object");
    return std::nullopt;
  }
  return body;
}

/// A JSON integer that fits 32 bits.
std::optional<std::int32_t> Int32(const Json& value) {
  // The parser stores non-negative integers as unsigned, so that form is checked before a signed
  // conversion could wrap: 2147483647 passes and 2147483648 gives none. Negative numbers take the
  // signed path below; 5.0 is a floating-point number and gives none.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  if (!value.is_number_integer()) return std::nullopt;
  const auto v = value.get<std::int64_t>();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(v);
}

/// Characters (code points) of UTF-8 text; the JSON parser has already refused invalid UTF-8.
std::size_t Characters(const std::string& text) {
  std::size_t count = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is C3 A9, where C3
  // counts and A9 does not, giving 1.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

/// Printable ASCII, 1 to `limit` characters: device identifiers and titles.
bool IsPlainText(const Json& value, std::size_t limit) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty() || text.size() > limit) return false;
  // The range starts after the space, so a space is refused. Bytes of non-ASCII text fail too,
  // whether char is signed (negative, below 0x21) or unsigned (above 0x7E).
  for (const char c : text)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

}  // namespace

GameServer::GameServer(Storage& storage_, const ProgressBounds& bounds_,
                       GameServerSettings settings_)
    : storage(storage_),
      bounds(bounds_),
      settings(settings_),
      addressLimiter(settings_.PerAddress),
      sessionLimiter(settings_.PerSession),
      preflight{"OPTIONS", {}, "preflight", &GameServer::Preflight} {
  metrics.Watch("database_outages_total", [this] { return storage.Watch().Outages(); });
  metrics.Watch("database_failed_calls_total", [this] { return storage.Watch().FailedCalls(); });
  metrics.Watch("database_down", [this] { return std::int64_t{storage.Watch().Down()}; });
  metrics.Watch("login_groups_total", [this] { return storage.LoginGroups().first; });
  metrics.Watch("login_group_logins_total", [this] { return storage.LoginGroups().second; });
  // Each "*" stands for one path segment, the player's id here and the board's name below; Find
  // hands it to the handler in PathParameters.
  const std::string player = std::string(BackendWire::PlayersPath) + "*";
  const std::string board = std::string(BackendWire::BoardsPath) + "*";
  AddRoute("POST", BackendWire::LoginPath, "login", &GameServer::Login);
  AddRoute("POST", BackendWire::LogoutPath, "logout", &GameServer::Logout);
  AddRoute("PUT", player + std::string(BackendWire::StatisticsSuffix), "put_statistics",
           &GameServer::PutStatistics);
  AddRoute("GET", player + std::string(BackendWire::StatisticsSuffix), "get_statistics",
           &GameServer::GetStatistics);
  AddRoute("PUT", player + std::string(BackendWire::UserDataSuffix), "put_user_data",
           &GameServer::PutUserData);
  AddRoute("GET", player + std::string(BackendWire::UserDataSuffix), "get_user_data",
           &GameServer::GetUserData);
  AddRoute("POST", board + std::string(BackendWire::ScoresSuffix), "submit_score",
           &GameServer::SubmitScore);
  AddRoute("GET", board, "read_board", &GameServer::ReadBoard);
  AddRoute("GET", BackendWire::HealthPath, "health", &GameServer::Health);
  AddRoute("GET", BackendWire::MetricsPath, "metrics", &GameServer::MetricsPage);
  if (settings.TestFaults) {
    AddRoute("POST", "/v1/test/fail", "test_fail", &GameServer::SetFault);
    AddRoute("POST", "/v1/test/clock", "test_clock", &GameServer::SetClock);
  }
}

void GameServer::AddRoute(std::string method, std::string_view pattern, std::string name,
                          LaterHandler handler) {
  // Adds the route with a null immediate handler, then sets the later one. Serve looks at RunLater
  // first, so the null Run is not called.
  AddRoute(std::move(method), pattern, std::move(name), Handler{});
  routes.back().RunLater = handler;
}

void GameServer::AddRoute(std::string method, std::string_view pattern, std::string name,
                          Handler handler) {
  Route route{std::move(method), {}, std::move(name), handler};
  // Splits after the leading slash: "/v1/test/fail" gives v1, test, fail. The loop also runs when
  // start equals the size, so a trailing slash yields an empty last segment. Find splits paths the
  // same way, and the two must stay alike.
  for (std::size_t start = 1; start <= pattern.size();) {
    const std::size_t slash = std::min(pattern.find('/', start), pattern.size());
    route.Segments.emplace_back(pattern.substr(start, slash - start));
    start = slash + 1;
  }
  routes.push_back(std::move(route));
}

// Compares method and segment count, then each segment; the first fitting route in table order
// wins. A known path with the wrong method finds nothing and ends as 404.
const GameServer::Route* GameServer::Find(Request& request) const {
  if (request.Path.empty() || request.Path[0] != '/') return nullptr;
  std::vector<std::string_view> segments;
  const std::string_view path = request.Path;
  for (std::size_t start = 1; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    segments.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  for (const Route& route : routes) {
    if (route.Method != request.Method || route.Segments.size() != segments.size()) continue;
    bool matches = true;
    // A "*" takes any segment but an empty one, so a path with nothing where the player's id
    // belongs does not match.
    for (std::size_t i = 0; i < segments.size() && matches; ++i)
      matches = route.Segments[i] == "*" ? !segments[i].empty() : route.Segments[i] == segments[i];
    if (!matches) continue;
    request.PathParameters.clear();
    for (std::size_t i = 0; i < segments.size(); ++i)
      if (route.Segments[i] == "*") request.PathParameters.emplace_back(segments[i]);
    return &route;
  }
  return nullptr;
}

void GameServer::Handle(Request& request, Responder respond) {
  // A browser's preflight may come for any path, before its cross-origin call.
  if (const Route* route = request.Method == "OPTIONS" ? &preflight : Find(request))
    return Serve(*route, request, std::move(respond));
  Response response;
  Fail(response, 404, "no such route");
  // Unknown paths share one name, so made-up paths add no metrics of their own. Serve is bypassed
  // here, so the CORS headers are added by hand.
  metrics.Record("unmatched", 404, 0);
  AddCors(request.HeaderValue("Origin"), response);
  respond(std::move(response));
}

void GameServer::Refuse(const Request& head, int status, const std::string& why,
                        Response& response) {
  Fail(response, status, why);
  AddCors(head.HeaderValue("Origin"), response);
}

// Every answer to an allowed origin's page says so, the layer's own refusals included; any other
// origin gets no CORS headers at all, so its page cannot read the answer.
void GameServer::AddCors(const std::string& origin, Response& response) const {
  if (origin.empty() || !AllowsOrigin(origin)) return;
  response.SetHeader("Access-Control-Allow-Origin", origin);
  response.SetHeader("Access-Control-Expose-Headers", "Retry-After");
  response.SetHeader("Vary", "Origin");
}

// The comparison is exact, so an allowed origin must be written as the browser sends it, scheme
// and port included. With an empty list no origin is allowed.
bool GameServer::AllowsOrigin(const std::string& origin) const {
  for (const std::string& allowed : settings.CorsOrigins)
    if (origin == allowed) return true;
  return false;
}

// A request is answered in one of two ways: a later handler returns true and takes over finish, or
// control falls through to finish at the end. A later handler that returns false has left its
// answer in response.
void GameServer::Serve(const Route& route, const Request& request, Responder respond) {
  // The closure may run after this call has returned, so it owns the origin and the responder. The
  // route's name is held by pointer, so the route table must not grow once serving starts, as
  // growth could move the routes.
  Finish finish = [this, name = &route.Name, start = std::chrono::steady_clock::now(),
                   origin = request.HeaderValue("Origin"),
                   respond = std::move(respond)](Response response) {
    metrics.Record(
        *name, response.Status,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    AddCors(origin, response);
    respond(std::move(response));
  };
  Response response;
  try {
    // Take gives 0 when the request may go on, else the seconds to wait. It comes first so that a
    // limited address costs no database work.
    if (const int wait = addressLimiter.Take(request.ClientAddress)) {
      response.SetHeader("Retry-After", std::to_string(wait));
      Fail(response, 429, "too many requests from this address");
    } else if (settings.ReadReplica && request.Method != "GET" && request.Method != "OPTIONS") {
      // Writes are told by their method, so logging in is refused here too: sessions have to come
      // from the primary.
      Fail(response, 503, "this server reads a replica; send writes to the primary");
    } else if (!TakeFault(route.Name, response)) {
      // Reached when no fault was due, or when one only delayed the request; a fault with a status
      // has already filled the response.
      if (route.RunLater) {
        if ((this->*route.RunLater)(request, response, finish)) return;  // finish answers
      } else {
        (this->*route.Run)(request, response);
      }
    }
  } catch (const DatabaseError& error) {
    // Starts from an empty response, so that headers or a body the handler had already set do not
    // end up in the error answer.
    response = Response();
    if (error.Unavailable) {
      // The database's watch has said so once; the player is told to come back.
      response.SetHeader("Retry-After", "1");
      Fail(response, 503, "the database does not answer; try again in a moment");
    } else {
      std::fprintf(stderr, "longshot-server: %s: %s\n", route.Name.c_str(), error.what());
      Fail(response, 500, "internal error");
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "longshot-server: %s: %s\n", route.Name.c_str(), error.what());
    response = Response();
    Fail(response, 500, "internal error");
  }
  finish(std::move(response));
}

// Turns the bearer token into a player id, or fills the response and returns none, after which the
// caller must simply return. Storage and the session limiter both get the token's SHA-256 hash,
// not the token.
std::optional<std::string> GameServer::Authenticate(const Request& request, Response& response) {
  const std::string token = BearerToken(request.HeaderValue("Authorization"));
  if (token.empty()) {
    response.SetHeader("WWW-Authenticate", "Bearer");
    Fail(response, 401, "a session token is needed (Authorization: Bearer <token>)");
    return std::nullopt;
  }
  const std::string hash = Sha256Hex(token);
  const std::optional<std::string> player = storage.SessionPlayer(hash, Now());
  if (!player) {
    response.SetHeader("WWW-Authenticate", "Bearer error=\"invalid_token\"");
    Fail(response, 401, "the session token is unknown or has expired; log in again");
    return std::nullopt;
  }
  // Taken after the lookup, so unknown tokens add nothing to this limiter; they count against the
  // address only.
  if (const int wait = sessionLimiter.Take(hash)) {
    response.SetHeader("Retry-After", std::to_string(wait));
    Fail(response, 429, "too many requests for this session");
    return std::nullopt;
  }
  return player;
}

// For routes whose first path parameter is the player. A valid session of someone else gets 403,
// where a missing or expired one gets 401 from Authenticate.
std::optional<std::string> GameServer::AuthorisePlayer(const Request& request, Response& response) {
  std::optional<std::string> player = Authenticate(request, response);
  if (!player) return std::nullopt;
  if (request.PathParameters.empty() || request.PathParameters[0] != *player) {
    Fail(response, 403, "this session belongs to another player");
    return std::nullopt;
  }
  return player;
}

// Uses up one request of the route's fault. True means the response is filled and the handler must
// be skipped; false lets it run, possibly after a delay.
bool GameServer::TakeFault(const std::string& route, Response& response) {
  if (!settings.TestFaults) return false;
  Fault fault;
  {
    std::lock_guard lock(faultsMutex);
    const auto found = faults.find(route);
    if (found == faults.end()) return false;
    // Copied first, since the erase below ends the entry's life. With a count of 2, the first
    // request leaves 1 and the second reaches 0 and removes the entry.
    fault = found->second;
    if (--found->second.RequestsLeft <= 0) faults.erase(found);
  }
  // Sleeps after the lock is released; otherwise one delayed route would hold up every request
  // that looks for a fault.
  std::this_thread::sleep_for(std::chrono::milliseconds(fault.DelayMilliseconds));
  if (!fault.Status) return false;
  Fail(response, fault.Status, "test fault on " + route);
  return true;
}

// --- routes --------------------------------------------------------------------------------------

bool GameServer::Login(const Request& request, Response& response, Finish& finish) {
  const auto refuse = [&](int status, const std::string& why) {
    Fail(response, status, why);
    return false;
  };
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return false;
  // Missing fields become null and fail the checks below, except "create", which counts as true
  // when missing.
  const Json title = body->value("title", Json());
  const Json kind = body->value("kind", Json());
  const Json device = body->value("device_id", Json());
  const Json create = body->value("create", Json(true));
  if (!IsPlainText(title, BackendWire::MaxTitleLength))
    return refuse(400, "\"title\" must be 1 to 32 printable characters");
  if (!kind.is_string() || (kind != BackendWire::KindAndroid && kind != BackendWire::KindIos &&
                            kind != BackendWire::KindCustom))
    return refuse(400, "\"kind\" must be \"android\", \"ios\" or \"custom\"");
  if (!IsPlainText(device, BackendWire::MaxDeviceIdLength))
    return refuse(400, "\"device_id\" must be 1 to 128 printable characters");
  // A login that may not make the account would only tell who has one: the game always makes it.
  if (create != true)
    return refuse(400, "\"create\" must be true: a login makes the account when missing");
  if (kind == BackendWire::KindCustom && !settings.AllowDevLogin)
    return refuse(
        403, "development logins (kind \"custom\") are off on this server (--allow-dev-login)");

  const std::int64_t now = Now();
  // The plain token goes only into the answer; storage is given its hash, the form in which
  // Authenticate later looks the session up.
  std::string token = NewSessionToken();
  // Holds its own copies of the request's values, as the login may be carried out after the
  // request has been left behind. The answer takes its player id from the outcome, not from the
  // new one passed here.
  DeviceLogin login{title.get<std::string>(),
                    kind.get<std::string>(),
                    device.get<std::string>(),
                    NewPlayerId(),
                    now,
                    Sha256Hex(token),
                    now + settings.SessionSeconds,
                    settings.SessionsPerAccount,
                    MicrosecondsNow()};
  // Answered once the login's transaction has committed (on SQLite, with the others waiting).
  storage.LoginDeviceLater(
      std::move(login), [this, token = std::move(token), now, finish](const LoginOutcome& outcome) {
        // Failures arrive in the outcome and not as exceptions, so Serve's catch blocks do not see
        // them; the same choice between 503 and 500 is made here.
        Response answer;
        if (!outcome.Record) {
          if (outcome.Unavailable) {
            answer.SetHeader("Retry-After", "1");
            Fail(answer, 503, "the database does not answer; try again in a moment");
          } else {
            std::fprintf(stderr, "longshot-server: login: %s\n", outcome.Error.c_str());
            Fail(answer, 500, "internal error");
          }
          return finish(std::move(answer));
        }
        // Every 1000th successful login also clears out expired sessions before it is answered. A
        // database error there is only logged, as the login itself has succeeded.
        if (++logins % 1000 == 0) {
          try {
            storage.RemoveExpiredSessions(now);
          } catch (const DatabaseError& error) {
            std::fprintf(stderr, "longshot-server: removing expired sessions: %s\n", error.what());
          }
        }
        Reply(answer, 200,
              Json{{"player_id", outcome.Record->PlayerId},
                   {"session_token", token},
                   {"created", outcome.Record->Created},
                   {"expires_in", settings.SessionSeconds}});
        finish(std::move(answer));
      });
  return true;
}

void GameServer::Logout(const Request& request, Response& response) {
  // Checked first, so logging out with an unknown or expired token gives 401 and not a success.
  if (!Authenticate(request, response)) return;
  storage.EndSession(Sha256Hex(BearerToken(request.HeaderValue("Authorization"))));
  Reply(response, 200, Json{{"logged_out", true}});
}

void GameServer::PutStatistics(const Request& request, Response& response) {
  const std::optional<std::string> player = AuthorisePlayer(request, response);
  if (!player) return;
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return;
  const Json list = body->value("statistics", Json());
  if (!list.is_array() || list.empty())
    return Fail(response, 400, "\"statistics\" must be a list of {\"name\", \"value\"}");
  std::vector<std::pair<std::string, std::int32_t>> statistics;
  // The whole list is checked before anything is stored, so one bad entry refuses all of them. A
  // name given twice stays twice, in order, and counts as 2 in "updated".
  for (const Json& item : list) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
      return Fail(response, 400, "every statistic needs a \"name\"");
    const std::string name = item["name"].get<std::string>();
    if (!BackendWire::IsStatisticName(name))
      return Fail(response, 400, "unknown statistic \"" + name.substr(0, 64) + "\"");
    const std::optional<std::int32_t> value = Int32(item.value("value", Json()));
    if (!value) return Fail(response, 400, "\"" + name + "\" needs a 32-bit integer value");
    statistics.emplace_back(name, *value);
  }
  const std::int64_t now = Now();
  // The judge is given the player's stored progress and returns why the new values are refused;
  // empty text means they are accepted. It refers to locals, so it has to run before this call
  // returns.
  const std::string refused =
      storage.PutStatistics(*player, statistics, now, [&](const PlayerProgress& progress) {
        return JudgeStatistics(bounds, progress, statistics, now);
      });
  if (!refused.empty()) return Fail(response, 422, refused);
  Reply(response, 200, Json{{"updated", statistics.size()}});
}

void GameServer::GetStatistics(const Request& request, Response& response) {
  const std::optional<std::string> player = AuthorisePlayer(request, response);
  if (!player) return;
  // Made an array up front, so a player without statistics gets [] and not null.
  Json list = Json::array();
  for (const auto& [name, value] : storage.GetStatistics(*player))
    list.push_back({{"name", name}, {"value", value}});
  Reply(response, 200, Json{{"statistics", list}});
}

void GameServer::PutUserData(const Request& request, Response& response) {
  const std::optional<std::string> player = AuthorisePlayer(request, response);
  if (!player) return;
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return;
  const Json entries = body->value("data", Json());
  if (!entries.is_object() || entries.empty())
    return Fail(response, 400, "\"data\" must be an object of keys and string values");
  std::map<std::string, std::string> data;
  // Nothing is stored until every entry has passed, so one bad key or value keeps back the rest. A
  // wrong form gives 400; a well-formed name or country that breaks the game's rules gives 422.
  for (const auto& [key, value] : entries.items()) {
    if (!BackendWire::IsUserDataKey(key))
      return Fail(response, 400, "unknown user-data key \"" + key.substr(0, 64) + "\"");
    if (!value.is_string() ||
        Characters(value.get_ref<const std::string&>()) > BackendWire::MaxStringValue)
      return Fail(response, 400, "\"" + key + "\" needs a string of at most 64 characters");
    // PostgreSQL's text cannot hold U+0000: refused on every database alike, so that a value reads
    // back as it was written wherever it is kept.
    if (value.get_ref<const std::string&>().find('\0') != std::string::npos)
      return Fail(response, 400, "\"" + key + "\" may not hold the character U+0000");
    const std::string& text = value.get_ref<const std::string&>();
    // The boards show these to everyone: they keep to the game's own rules.
    if (key == BackendWire::NameKey && !BackendWire::IsBoardName(text))
      return Fail(response, 422,
                  "\"player_name\" takes at most 12 letters, digits and spaces (Latin-1 letters "
                  "included)");
    if (key == BackendWire::CountryKey && !BackendWire::IsCountryCode(text))
      return Fail(response, 422, "\"country\" takes a country's code of 2 or 3 capital letters");
    data[key] = text;
  }
  storage.PutUserData(*player, data, Now());
  Reply(response, 200, Json{{"updated", data.size()}});
}

void GameServer::GetUserData(const Request& request, Response& response) {
  const std::optional<std::string> player = AuthorisePlayer(request, response);
  if (!player) return;
  Json data = Json::object();
  for (const auto& [key, record] : storage.GetUserData(*player))
    data[key] = {{"value", record.Value}, {"updated", record.Updated}};
  Reply(response, 200, Json{{"data", data}});
}

void GameServer::SubmitScore(const Request& request, Response& response) {
  // The board is checked before the session, so an unknown board is 404 even without a token.
  if (request.PathParameters.at(0) != BackendWire::DistanceBoard)
    return Fail(response, 404, "no such board");
  const std::optional<std::string> player = Authenticate(request, response);
  if (!player) return;
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return;
  const std::optional<std::int32_t> score = Int32(body->value("score", Json()));
  if (!score || *score < 0) return Fail(response, 400, "\"score\" must be a whole number >= 0");
  const Json thisWeek = body->value("this_week", Json(true));
  if (!thisWeek.is_boolean()) return Fail(response, 400, "\"this_week\" must be true or false");
  // Without stored statistics the record is 0 and the power level 1, so a player has to store
  // "top_distance" before a score above 0 is taken.
  const std::int32_t record = storage.GetStatistic(*player, "top_distance").value_or(0);
  const std::int32_t power = storage.GetStatistic(*player, "level_power").value_or(1);
  if (*score > record)
    return Fail(response, 422, "the score is above the player's stored \"top_distance\"");
  // The bound can have a fraction, and a 32-bit score is exact as a double, so no rounding
  // decides: against 812.5, a score of 812 passes and 813 is refused.
  if (static_cast<double>(*score) > bounds.MaxDistance(power))
    return Fail(response, 422, "the score is farther than a shot can go at this power level");
  // The time comes from the board clock, which a test may pin, and not from Now. The review
  // callback must cope with a missing best, and it refers to locals, so it has to run inside this
  // call.
  const ScoreResult result = storage.SubmitScore(
      std::string(BackendWire::DistanceBoard), *player, *score, BoardNow(),
      [&](std::optional<std::int64_t> best) { return NeedsReview(bounds, *score, best); },
      thisWeek.get<bool>());
  Reply(response, 200,
        Json{{"rank", result.Rank},
             {"best", result.Best},
             {"week_rank", result.WeekRank},
             {"week_best", result.WeekBest},
             {"hidden", result.Hidden}});
}

namespace {

/// The query parameter `name` as a whole number from `low` to `high` (`fallback` when absent);
/// none when it is something else.
std::optional<int> WholeParameter(const HttpRequest& request, const char* name, int fallback,
                                  int low, int high) {
  const std::optional<std::string> text = request.QueryParameter(name);
  if (!text) return fallback;
  char* end = nullptr;
  // "12x" stops at the x and is refused. Empty text would read as 0, which "around" accepts, so it
  // has a test of its own. Overflowing text comes back as the largest or smallest long and fails
  // the range check.
  const long value = std::strtol(text->c_str(), &end, 10);
  if (text->empty() || *end != '\0' || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

Json RowJson(const BoardRow& row) {
  Json json = {{"rank", row.Rank},
               {"player_id", row.PlayerId},
               {"name", row.Name},
               {"country", row.Country},
               {"score", row.Score}};
  // Sent only when true, so readers must take a missing "hidden" as false.
  if (row.Hidden) json["hidden"] = true;
  return json;
}

Json RowsJson(const std::vector<BoardRow>& rows) {
  Json list = Json::array();
  for (const BoardRow& row : rows) list.push_back(RowJson(row));
  return list;
}

}  // namespace

void GameServer::ReadBoard(const Request& request, Response& response) {
  if (request.PathParameters.at(0) != BackendWire::DistanceBoard)
    return Fail(response, 404, "no such board");
  const std::optional<int> top = WholeParameter(request, "top", 10, 1, BackendWire::MaxBoardTop);
  if (!top) return Fail(response, 400, "\"top\" must be a whole number from 1 to 100");
  const std::optional<int> around =
      WholeParameter(request, "around", 0, 0, BackendWire::MaxBoardAround);
  if (!around) return Fail(response, 400, "\"around\" must be a whole number from 0 to 25");
  const std::string period = request.QueryParameter("period").value_or("all");
  if (period != BackendWire::PeriodAllTime && period != BackendWire::PeriodWeek)
    return Fail(response, 400, "\"period\" must be \"all\" or \"week\"");
  const std::optional<std::string> weekAsked = request.QueryParameter("week");
  // Refused, as the all-time board would otherwise be sent to a caller who asked for one week.
  if (weekAsked && period != BackendWire::PeriodWeek)
    return Fail(response, 400, "\"week\" goes with period=week");

  std::string board(BackendWire::DistanceBoard);
  Json answer = {{"period", period}};
  if (period == BackendWire::PeriodWeek) {
    const std::int64_t now = BoardNow();
    std::optional<BoardWeek> week = WeekOf(now);
    if (weekAsked) {
      week = WeekNamed(*weekAsked);
      if (!week) return Fail(response, 400, "\"week\" must name a week, e.g. 2027-W01");
      if (week->StartsAt > now) return Fail(response, 404, "that week has not begun");
      // The end is exclusive: 12 weeks are 7257600 seconds, and at EndsAt plus exactly that the
      // board counts as gone. The current week passes this test and the one before it.
      if (week->EndsAt + WeeksKept * WeekSeconds <= now)
        return Fail(response, 404, "that week's board is no longer kept");
    }
    board = WeeklyBoard(board, *week);
    answer["week"] = week->Id;
    answer["starts_at"] = week->StartsAt;
    answer["ends_at"] = week->EndsAt;
  }
  std::optional<std::string> player;
  // A session is optional here, but a header that is sent has to be good: a bad token gives 401
  // and not the anonymous view.
  if (request.Header("Authorization")) {
    player = Authenticate(request, response);
    if (!player) return;
  }
  const BoardPage page = storage.ReadBoard(board, *top, *around, player.value_or(""));
  answer["top"] = RowsJson(page.Top);
  // "own" is null when the page has no such row, while the two lists are [] when empty.
  answer["own"] = page.Own ? RowJson(*page.Own) : Json();
  answer["around"] = RowsJson(page.Around);
  Reply(response, 200, answer);
}

void GameServer::Health(const Request&, Response& response) {
  // Tested first, so the schema version is asked only of a database that answers.
  if (!storage.Healthy()) return Fail(response, 503, "the database does not answer");
  Reply(response, 200, Json{{"status", "ok"}, {"schema", storage.SchemaVersion()}});
}

void GameServer::MetricsPage(const Request&, Response& response) {
  response.Status = 200;
  response.ContentType = "text/plain; charset=utf-8";
  response.Body = metrics.Text();
}

// Answers OPTIONS for whatever path, without a session and without checking that a route exists.
// Access-Control-Allow-Origin is not set here: Serve's finish step adds it for allowed origins.
void GameServer::Preflight(const Request& request, Response& response) {
  const std::string origin = request.HeaderValue("Origin");
  if (origin.empty()) {
    // Not a browser's preflight: say what the server answers.
    response.Status = 204;
    response.SetHeader("Allow", "GET, PUT, POST, OPTIONS");
    return;
  }
  const std::string method = request.HeaderValue("Access-Control-Request-Method");
  if (!AllowsOrigin(origin))
    return Fail(response, 403, "this origin may not call the server (its --cors-origin)");
  if (method != "GET" && method != "PUT" && method != "POST")
    return Fail(response, 405, "only GET, PUT and POST are answered");
  response.Status = 204;
  response.SetHeader("Access-Control-Allow-Methods", "GET, PUT, POST");
  response.SetHeader("Access-Control-Allow-Headers", "Authorization, Content-Type");
  response.SetHeader("Access-Control-Max-Age", "600");  // seconds the browser may skip asking
}

std::int64_t GameServer::BoardNow() const {
  // Read once, so the test and the result use the same value even if SetClock runs in between; 0
  // means not pinned. Only the boards follow this clock, while sessions and stored statistics use
  // Now.
  const std::int64_t pinned = pinnedBoardNow.load();
  return pinned ? pinned : Now();
}

void GameServer::SetClock(const Request& request, Response& response) {
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return;
  const Json now = body->value("now", Json());
  // A missing "now" reads as null and unpins the clock. 0 is refused, since it is the stored mark
  // for not pinned.
  if (!now.is_null() && !(now.is_number_integer() && now.get<std::int64_t>() > 0))
    return Fail(response, 400, "needs \"now\": seconds since 1970 UTC, or null for the system's");
  pinnedBoardNow = now.is_null() ? 0 : now.get<std::int64_t>();
  Reply(response, 200, Json{{"now", BoardNow()}});
}

void GameServer::SetFault(const Request& request, Response& response) {
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return;
  const Json route = body->value("route", Json());
  // Decides the default status: {"route": "login"} alone gives 500, while adding "delay_ms": 2000
  // gives 0, which TakeFault reads as wait and then carry on.
  const bool delayed = body->contains("delay_ms");
  const std::optional<std::int32_t> status = Int32(body->value("status", Json(delayed ? 0 : 500)));
  const std::optional<std::int32_t> delay = Int32(body->value("delay_ms", Json(0)));
  const std::optional<std::int32_t> count = Int32(body->value("count", Json(1)));
  // The route is the short name given to AddRoute, such as "put_statistics", not a path. It is not
  // compared with the table, so a misspelt one is stored and affects nothing.
  if (!route.is_string() || !status || (*status && (*status < 400 || *status > 599)) || !delay ||
      *delay < 0 || *delay > 60'000 || !count || *count < 1)
    return Fail(response, 400,
                "needs \"route\", a \"status\" of 400-599 or a \"delay_ms\" of 0-60000, "
                "and a \"count\" >= 1");
  std::lock_guard lock(faultsMutex);
  // A route holds one fault at a time: a new one replaces the old, along with the requests it had
  // left.
  faults[route.get<std::string>()] = {*status, *delay, *count};
  Reply(response, 200,
        Json{{"route", route}, {"status", *status}, {"delay_ms", *delay}, {"count", *count}});
}

}  // namespace Server
