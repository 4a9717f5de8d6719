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
// POST /v1/boards/{board}/scores        {"score","this_week"} -> {"rank","best","week_rank",
//                                       "week_best","hidden"}: the player's best of all time and
//                                       of this week ("this_week":false: a record kept from before,
//                                       for all time only)
// GET  /v1/boards/{board}?period=all|week&top=N&around=K[&week=2027-W01]
//        {"period","week","starts_at","ends_at","top":[row...],"own":row|null,"around":[row...]}
//        row: {"rank","player_id","name","country","score"}, and "hidden":true on the player's own
//        score while it waits for review (no one else sees it). "own" and "around" (K rows above
//        and below the player's, the player's included, when it is not in the top N) need a
//        session. A week runs from Monday 00:00 UTC ("week" and the times only on a weekly board).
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
inline constexpr std::string_view PeriodAllTime = "all";
inline constexpr std::string_view PeriodWeek = "week";

/// The seven statistics, in the order the game uploads them.
inline constexpr std::array<std::string_view, 7> StatisticNames = {
    "top_distance", "top_height",   "top_speed",   "top_accuracy",
    "level_power",  "level_bounce", "level_player"};

/// The user data that names a player on the boards: the shirt name and the home country's code.
inline constexpr std::string_view NameKey = "player_name";
inline constexpr std::string_view CountryKey = "country";

/// The user-data keys the server stores: the five of the profile's inventory, the owned
/// player-card backgrounds, and the board name and flag.
inline constexpr std::array<std::string_view, 8> UserDataKeys = {"currency_soft",
                                                                 "currency_hard",
                                                                 "unlocked_clothing",
                                                                 "unlocked_football",
                                                                 "unlocked_faces",
                                                                 "_ownedCardBackgrounds",
                                                                 NameKey,
                                                                 CountryKey};

inline constexpr std::size_t MaxStringValue = 64;       // characters of a user-data value
inline constexpr std::size_t MaxBodyBytes = 16 * 1024;  // larger request bodies get 413
inline constexpr std::size_t MaxDeviceIdLength = 128;
inline constexpr std::size_t MaxTitleLength = 32;
inline constexpr int MaxBoardTop = 100;    // entries a board read returns at most
inline constexpr int MaxBoardAround = 25;  // rows above and below the player's a read may ask
inline constexpr std::size_t MaxNameLength = 12;  // characters of a shirt name
/// What a board shows for a player without a name fit to show.
inline constexpr std::string_view UnnamedPlayer = "Player";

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

/// The characters of a shirt name, the game's and the boards' alike: letters and digits, the
/// space, and the Latin-1 letters the game's font draws (U+00C0 to U+00FF, less the
/// multiplication and division signs).
constexpr bool IsNameCharacter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
         c == U' ' || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

/// The code points of UTF-8 `text` handed to `visit` in order; false (and no more visits) at the
/// first malformed sequence (overlong forms, surrogates and values past U+10FFFF included).
template <class Visit>
constexpr bool ForEachCodePoint(std::string_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    visit(c);
    i += static_cast<std::size_t>(length);
  }
  return true;
}

/// True when UTF-8 `name` is one a board keeps: at most MaxNameLength name characters (an empty
/// name is kept, and shown as UnnamedPlayer).
constexpr bool IsBoardName(std::string_view name) {
  std::size_t characters = 0;
  bool fits = true;
  const bool valid = ForEachCodePoint(name, [&](char32_t c) {
    ++characters;
    fits = fits && IsNameCharacter(c);
  });
  return valid && fits && characters <= MaxNameLength;
}

/// True for a country's code as the game writes it: two or three capital letters ("NL", "SWE").
constexpr bool IsCountryCode(std::string_view code) {
  if (code.size() < 2 || code.size() > 3) return false;
  for (const char c : code)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

}  // namespace BackendWire
