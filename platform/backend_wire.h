// The game server's wire contract, shared by the backend clients (platform/backend_client.h) and
// the server (server/): the paths, the names the server accepts, and the limits it enforces.
// Header-only and free of any HTTP library, so the native and the web clients and the server all
// read the same words. Bodies are JSON objects; every error body is {"error": "<readable text>"}.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace BackendWire {

// --- paths (version 1) ---------------------------------------------------------------------------
// POST /v1/login              {"title","kind","device_id","create":true} ->
//                             {"player_id","session_token","created","expires_in"}
// POST /v1/logout             (the session in the header) -> {"logged_out":true}
// PUT|GET /v1/players/{id}/statistics   {"statistics":[{"name","value"}...]}
// PUT|GET /v1/players/{id}/data         PUT {"data":{key:"value"}}, GET {"data":{key:{"value",
//                                       "updated"}}}
// POST /v1/boards/{board}/scores        {"score"} -> {"rank","best"}
// GET  /v1/boards/{board}?top=N         {"top":[{"rank","player_id","score"}],"own":{"rank",
//                                       "score"} (own only with a session, null when unranked)}
// GET  /v1/health, GET /metrics (plain text)
// Player requests carry "Authorization: Bearer <session_token>".
inline constexpr std::string_view LoginPath = "/v1/login";
inline constexpr std::string_view LogoutPath = "/v1/logout";
inline constexpr std::string_view PlayersPath = "/v1/players/";
inline constexpr std::string_view StatisticsSuffix = "/statistics";
inline constexpr std::string_view UserDataSuffix = "/data";
inline constexpr std::string_view BoardsPath = "/v1/boards/";
inline constexpr std::string_view ScoresSuffix = "/scores";
inline constexpr std::string_view HealthPath = "/v1/health";
inline constexpr std::string_view MetricsPath = "/metrics";

inline constexpr std::string_view KindAndroid = "android";
inline constexpr std::string_view KindIos = "ios";
inline constexpr std::string_view KindCustom = "custom";

inline constexpr std::string_view DistanceBoard = "distance";

/// The seven statistics, in the order the game uploads them.
inline constexpr std::array<std::string_view, 7> StatisticNames = {
    "top_distance", "top_height",   "top_speed",   "top_accuracy",
    "level_power",  "level_bounce", "level_player"};

/// The user-data keys the server stores: the five of the profile's inventory and the owned
/// player-card backgrounds.
inline constexpr std::array<std::string_view, 6> UserDataKeys = {
    "currency_soft",     "currency_hard",  "unlocked_clothing",
    "unlocked_football", "unlocked_faces", "_ownedCardBackgrounds"};

inline constexpr std::size_t MaxStringValue = 64;       // characters of a user-data value
inline constexpr std::size_t MaxBodyBytes = 16 * 1024;  // larger request bodies get 413
inline constexpr std::size_t MaxDeviceIdLength = 128;
inline constexpr std::size_t MaxTitleLength = 32;
inline constexpr int MaxBoardTop = 100;  // entries a board read returns at most

constexpr bool IsStatisticName(std::string_view name) {
  for (const std::string_view known : StatisticNames)
    if (known == name) return true;
  return false;
}

constexpr bool IsUserDataKey(std::string_view key) {
  for (const std::string_view known : UserDataKeys)
    if (known == key) return true;
  return false;
}

}  // namespace BackendWire
