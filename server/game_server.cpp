#include "server/game_server.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/backend_wire.h"
#include "server/board_week.h"

namespace Server {
namespace {

using Json = nlohmann::json;

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void Reply(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

void Fail(httplib::Response& response, int status, const std::string& message) {
  Reply(response, status, Json{{"error", message}});
}

/// The request's JSON object, or none with 400 answered.
std::optional<Json> ReadBody(const httplib::Request& request, httplib::Response& response) {
  Json body = Json::parse(request.body, nullptr, false);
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
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

/// Printable ASCII, 1 to `limit` characters: device identifiers and titles.
bool IsPlainText(const Json& value, std::size_t limit) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty() || text.size() > limit) return false;
  for (const char c : text)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

}  // namespace

GameServer::GameServer(Storage& storage_, const DistanceBounds& bounds_,
                       GameServerSettings settings_)
    : storage(storage_),
      bounds(bounds_),
      settings(settings_),
      addressLimiter(settings_.PerAddress),
      sessionLimiter(settings_.PerSession) {}

void GameServer::Install(httplib::Server& http) {
  http.set_payload_max_length(BackendWire::MaxBodyBytes);
  // Answers the library makes itself (404, 413, ...) get a JSON error like ours.
  http.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const char* text = response.status == 413   ? "the body is larger than 16 KB"
                           : response.status == 404 ? "no such route"
                                                    : "the request was refused";
        Fail(response, response.status, text);
        return httplib::Server::HandlerResponse::Handled;
      }));
  http.set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                std::exception_ptr) { Fail(response, 500, "internal error"); });
  // Every answer to an allowed origin's page says so, the library's own errors included; any other
  // origin gets no CORS headers at all, so its page cannot read the answer.
  http.set_post_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        const std::string origin = request.get_header_value("Origin");
        if (origin.empty() || !AllowsOrigin(origin)) return;
        response.set_header("Access-Control-Allow-Origin", origin);
        response.set_header("Access-Control-Expose-Headers", "Retry-After");
        response.set_header("Vary", "Origin");
      });

  const std::string player = std::string(BackendWire::PlayersPath) + "([^/]+)";
  const std::string board = std::string(BackendWire::BoardsPath) + "([^/]+)";
  Route(http, "POST", BackendWire::LoginPath.data(), "login", &GameServer::Login);
  Route(http, "PUT", (player + std::string(BackendWire::StatisticsSuffix)).c_str(),
        "put_statistics", &GameServer::PutStatistics);
  Route(http, "GET", (player + std::string(BackendWire::StatisticsSuffix)).c_str(),
        "get_statistics", &GameServer::GetStatistics);
  Route(http, "PUT", (player + std::string(BackendWire::UserDataSuffix)).c_str(), "put_user_data",
        &GameServer::PutUserData);
  Route(http, "GET", (player + std::string(BackendWire::UserDataSuffix)).c_str(), "get_user_data",
        &GameServer::GetUserData);
  Route(http, "POST", (board + std::string(BackendWire::ScoresSuffix)).c_str(), "submit_score",
        &GameServer::SubmitScore);
  Route(http, "GET", board.c_str(), "read_board", &GameServer::ReadBoard);
  Route(http, "GET", BackendWire::HealthPath.data(), "health", &GameServer::Health);
  Route(http, "GET", BackendWire::MetricsPath.data(), "metrics", &GameServer::MetricsPage);
  if (settings.TestFaults) {
    Route(http, "POST", "/v1/test/fail", "test_fail", &GameServer::SetFault);
    Route(http, "POST", "/v1/test/clock", "test_clock", &GameServer::SetClock);
  }
  Route(http, "OPTIONS", ".*", "preflight", &GameServer::Preflight);
}

bool GameServer::AllowsOrigin(const std::string& origin) const {
  for (const std::string& allowed : settings.CorsOrigins)
    if (origin == allowed) return true;
  return false;
}

void GameServer::Route(httplib::Server& http, const char* method, const char* pattern,
                       const std::string& name, Handler handler) {
  httplib::Server::Handler wrapped = [this, name, handler](const httplib::Request& request,
                                                           httplib::Response& response) {
    const auto start = std::chrono::steady_clock::now();
    try {
      if (const int wait = addressLimiter.Take(request.remote_addr)) {
        response.set_header("Retry-After", std::to_string(wait));
        Fail(response, 429, "too many requests from this address");
      } else if (settings.ReadReplica && request.method != "GET" && request.method != "OPTIONS") {
        Fail(response, 503, "this server reads a replica; send writes to the primary");
      } else if (!TakeFault(name, response)) {
        (this->*handler)(request, response);
      }
    } catch (const std::exception& error) {
      std::fprintf(stderr, "longshot-server: %s: %s\n", name.c_str(), error.what());
      Fail(response, 500, "internal error");
    }
    metrics.Record(
        name, response.status,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  };
  const std::string m = method;
  if (m == "GET")
    http.Get(pattern, wrapped);
  else if (m == "PUT")
    http.Put(pattern, wrapped);
  else if (m == "OPTIONS")
    http.Options(pattern, wrapped);
  else
    http.Post(pattern, wrapped);
}

std::optional<std::string> GameServer::Authenticate(const httplib::Request& request,
                                                    httplib::Response& response) {
  const std::string token = BearerToken(request.get_header_value("Authorization"));
  if (token.empty()) {
    response.set_header("WWW-Authenticate", "Bearer");
    Fail(response, 401, "a session token is needed (Authorization: Bearer <token>)");
    return std::nullopt;
  }
  const std::string hash = Sha256Hex(token);
  const std::optional<std::string> player = storage.SessionPlayer(hash, Now());
  if (!player) {
    response.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
    Fail(response, 401, "the session token is unknown or has expired; log in again");
    return std::nullopt;
  }
  if (const int wait = sessionLimiter.Take(hash)) {
    response.set_header("Retry-After", std::to_string(wait));
    Fail(response, 429, "too many requests for this session");
    return std::nullopt;
  }
  return player;
}

std::optional<std::string> GameServer::AuthorisePlayer(const httplib::Request& request,
                                                       httplib::Response& response) {
  std::optional<std::string> player = Authenticate(request, response);
  if (!player) return std::nullopt;
  if (request.matches.size() < 2 || request.matches[1].str() != *player) {
    Fail(response, 403, "this session belongs to another player");
    return std::nullopt;
  }
  return player;
}

bool GameServer::TakeFault(const std::string& route, httplib::Response& response) {
  if (!settings.TestFaults) return false;
  std::lock_guard lock(faultsMutex);
  const auto fault = faults.find(route);
  if (fault == faults.end()) return false;
  Fail(response, fault->second.first, "test fault on " + route);
  if (--fault->second.second <= 0) faults.erase(fault);
  return true;
}

// --- routes --------------------------------------------------------------------------------------

void GameServer::Login(const httplib::Request& request, httplib::Response& response) {
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return;
  const Json title = body->value("title", Json());
  const Json kind = body->value("kind", Json());
  const Json device = body->value("device_id", Json());
  const Json create = body->value("create", Json(false));
  if (!IsPlainText(title, BackendWire::MaxTitleLength))
    return Fail(response, 400, "\"title\" must be 1 to 32 printable characters");
  if (!kind.is_string() || (kind != BackendWire::KindAndroid && kind != BackendWire::KindIos &&
                            kind != BackendWire::KindCustom))
    return Fail(response, 400, "\"kind\" must be \"android\", \"ios\" or \"custom\"");
  if (!IsPlainText(device, BackendWire::MaxDeviceIdLength))
    return Fail(response, 400, "\"device_id\" must be 1 to 128 printable characters");
  if (!create.is_boolean()) return Fail(response, 400, "\"create\" must be true or false");

  const std::int64_t now = Now();
  const std::string token = NewSessionToken();
  const std::optional<LoginRecord> account = storage.LoginDevice(
      title.get<std::string>(), kind.get<std::string>(), device.get<std::string>(),
      create.get<bool>(), NewPlayerId(), now, Sha256Hex(token), now + settings.SessionSeconds);
  if (!account) return Fail(response, 404, "no account for this device");
  if (++logins % 1000 == 0) storage.RemoveExpiredSessions(now);
  Reply(response, 200,
        Json{{"player_id", account->PlayerId},
             {"session_token", token},
             {"created", account->Created},
             {"expires_in", settings.SessionSeconds}});
}

void GameServer::PutStatistics(const httplib::Request& request, httplib::Response& response) {
  const std::optional<std::string> player = AuthorisePlayer(request, response);
  if (!player) return;
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return;
  const Json list = body->value("statistics", Json());
  if (!list.is_array() || list.empty())
    return Fail(response, 400, "\"statistics\" must be a list of {\"name\", \"value\"}");
  std::vector<std::pair<std::string, std::int32_t>> statistics;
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
  storage.PutStatistics(*player, statistics);
  Reply(response, 200, Json{{"updated", statistics.size()}});
}

void GameServer::GetStatistics(const httplib::Request& request, httplib::Response& response) {
  const std::optional<std::string> player = AuthorisePlayer(request, response);
  if (!player) return;
  Json list = Json::array();
  for (const auto& [name, value] : storage.GetStatistics(*player))
    list.push_back({{"name", name}, {"value", value}});
  Reply(response, 200, Json{{"statistics", list}});
}

void GameServer::PutUserData(const httplib::Request& request, httplib::Response& response) {
  const std::optional<std::string> player = AuthorisePlayer(request, response);
  if (!player) return;
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return;
  const Json entries = body->value("data", Json());
  if (!entries.is_object() || entries.empty())
    return Fail(response, 400, "\"data\" must be an object of keys and string values");
  std::map<std::string, std::string> data;
  for (const auto& [key, value] : entries.items()) {
    if (!BackendWire::IsUserDataKey(key))
      return Fail(response, 400, "unknown user-data key \"" + key.substr(0, 64) + "\"");
    if (!value.is_string() ||
        Characters(value.get_ref<const std::string&>()) > BackendWire::MaxStringValue)
      return Fail(response, 400, "\"" + key + "\" needs a string of at most 64 characters");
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

void GameServer::GetUserData(const httplib::Request& request, httplib::Response& response) {
  const std::optional<std::string> player = AuthorisePlayer(request, response);
  if (!player) return;
  Json data = Json::object();
  for (const auto& [key, record] : storage.GetUserData(*player))
    data[key] = {{"value", record.Value}, {"updated", record.Updated}};
  Reply(response, 200, Json{{"data", data}});
}

void GameServer::SubmitScore(const httplib::Request& request, httplib::Response& response) {
  if (request.matches[1].str() != BackendWire::DistanceBoard)
    return Fail(response, 404, "no such board");
  const std::optional<std::string> player = Authenticate(request, response);
  if (!player) return;
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return;
  const std::optional<std::int32_t> score = Int32(body->value("score", Json()));
  if (!score || *score < 0) return Fail(response, 400, "\"score\" must be a whole number >= 0");
  const Json thisWeek = body->value("this_week", Json(true));
  if (!thisWeek.is_boolean()) return Fail(response, 400, "\"this_week\" must be true or false");
  const std::int32_t record = storage.GetStatistic(*player, "top_distance").value_or(0);
  const std::int32_t power = storage.GetStatistic(*player, "level_power").value_or(1);
  if (*score > record)
    return Fail(response, 422, "the score is above the player's stored \"top_distance\"");
  if (static_cast<double>(*score) > bounds.MaxDistance(power))
    return Fail(response, 422, "the score is farther than a shot can go at this power level");
  const ScoreResult kept =
      storage.SubmitScore(std::string(BackendWire::DistanceBoard), *player, *score, BoardNow(),
                          thisWeek.get<bool>());
  Reply(response, 200,
        Json{{"rank", kept.Rank},
             {"best", kept.Best},
             {"week_rank", kept.WeekRank},
             {"week_best", kept.WeekBest},
             {"hidden", false}});
}

namespace {

/// The query parameter `name` as a whole number from `low` to `high` (`fallback` when absent);
/// none when it is something else.
std::optional<int> WholeParameter(const httplib::Request& request, const char* name, int fallback,
                                  int low, int high) {
  if (!request.has_param(name)) return fallback;
  const std::string text = request.get_param_value(name);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

Json RowJson(const BoardRow& row) {
  return Json{{"rank", row.Rank},
              {"player_id", row.PlayerId},
              {"name", row.Name},
              {"country", row.Country},
              {"score", row.Score}};
}

Json RowsJson(const std::vector<BoardRow>& rows) {
  Json list = Json::array();
  for (const BoardRow& row : rows) list.push_back(RowJson(row));
  return list;
}

}  // namespace

void GameServer::ReadBoard(const httplib::Request& request, httplib::Response& response) {
  if (request.matches[1].str() != BackendWire::DistanceBoard)
    return Fail(response, 404, "no such board");
  const std::optional<int> top = WholeParameter(request, "top", 10, 1, BackendWire::MaxBoardTop);
  if (!top) return Fail(response, 400, "\"top\" must be a whole number from 1 to 100");
  const std::optional<int> around =
      WholeParameter(request, "around", 0, 0, BackendWire::MaxBoardAround);
  if (!around) return Fail(response, 400, "\"around\" must be a whole number from 0 to 25");
  const std::string period =
      request.has_param("period") ? request.get_param_value("period") : "all";
  if (period != BackendWire::PeriodAllTime && period != BackendWire::PeriodWeek)
    return Fail(response, 400, "\"period\" must be \"all\" or \"week\"");
  if (request.has_param("week") && period != BackendWire::PeriodWeek)
    return Fail(response, 400, "\"week\" goes with period=week");

  std::string board(BackendWire::DistanceBoard);
  Json answer = {{"period", period}};
  if (period == BackendWire::PeriodWeek) {
    const std::int64_t now = BoardNow();
    std::optional<BoardWeek> week = WeekOf(now);
    if (request.has_param("week")) {
      week = WeekNamed(request.get_param_value("week"));
      if (!week) return Fail(response, 400, "\"week\" must name a week, e.g. 2027-W01");
      if (week->StartsAt > now) return Fail(response, 404, "that week has not begun");
      if (week->EndsAt + WeeksKept * WeekSeconds <= now)
        return Fail(response, 404, "that week's board is no longer kept");
    }
    board = WeeklyBoard(board, *week);
    answer["week"] = week->Id;
    answer["starts_at"] = week->StartsAt;
    answer["ends_at"] = week->EndsAt;
  }
  std::optional<std::string> player;
  if (request.has_header("Authorization")) {
    player = Authenticate(request, response);
    if (!player) return;
  }
  const BoardPage page = storage.ReadBoard(board, *top, *around, player.value_or(""));
  answer["top"] = RowsJson(page.Top);
  answer["own"] = page.Own ? RowJson(*page.Own) : Json();
  answer["around"] = RowsJson(page.Around);
  Reply(response, 200, answer);
}

void GameServer::Health(const httplib::Request&, httplib::Response& response) {
  if (!storage.Healthy()) return Fail(response, 503, "the database does not answer");
  Reply(response, 200, Json{{"status", "ok"}, {"schema", storage.SchemaVersion()}});
}

void GameServer::MetricsPage(const httplib::Request&, httplib::Response& response) {
  response.set_content(metrics.Text(), "text/plain; charset=utf-8");
}

void GameServer::Preflight(const httplib::Request& request, httplib::Response& response) {
  const std::string origin = request.get_header_value("Origin");
  if (origin.empty()) {
    // Not a browser's preflight: say what the server answers.
    response.status = 204;
    response.set_header("Allow", "GET, PUT, POST, OPTIONS");
    return;
  }
  const std::string method = request.get_header_value("Access-Control-Request-Method");
  if (!AllowsOrigin(origin))
    return Fail(response, 403, "this origin may not call the server (its --cors-origin)");
  if (method != "GET" && method != "PUT" && method != "POST")
    return Fail(response, 405, "only GET, PUT and POST are answered");
  response.status = 204;
  response.set_header("Access-Control-Allow-Methods", "GET, PUT, POST");
  response.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
  response.set_header("Access-Control-Max-Age", "600");  // seconds the browser may skip asking
}

std::int64_t GameServer::BoardNow() const {
  const std::int64_t pinned = pinnedBoardNow.load();
  return pinned ? pinned : Now();
}

void GameServer::SetClock(const httplib::Request& request, httplib::Response& response) {
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return;
  const Json now = body->value("now", Json());
  if (!now.is_null() && !(now.is_number_integer() && now.get<std::int64_t>() > 0))
    return Fail(response, 400, "needs \"now\": seconds since 1970 UTC, or null for the system's");
  pinnedBoardNow = now.is_null() ? 0 : now.get<std::int64_t>();
  Reply(response, 200, Json{{"now", BoardNow()}});
}

void GameServer::SetFault(const httplib::Request& request, httplib::Response& response) {
  const std::optional<Json> body = ReadBody(request, response);
  if (!body) return;
  const Json route = body->value("route", Json());
  const std::optional<std::int32_t> status = Int32(body->value("status", Json(500)));
  const std::optional<std::int32_t> count = Int32(body->value("count", Json(1)));
  if (!route.is_string() || !status || *status < 400 || *status > 599 || !count || *count < 1)
    return Fail(response, 400, "needs \"route\", a \"status\" of 400-599 and a \"count\" >= 1");
  std::lock_guard lock(faultsMutex);
  faults[route.get<std::string>()] = {*status, *count};
  Reply(response, 200, Json{{"route", route}, {"status", *status}, {"count", *count}});
}

}  // namespace Server
