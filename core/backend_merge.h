// The two merges of downloaded backend data into the live profile: statistics by name (the
// remote value wins) and user data by key (currencies as decimal 32-bit integers, unlock strings
// laid over the local ones). Downloaded values pass the checks of a stored profile: levels are
// brought into 1..100 and the default item stays owned; values the game never writes are refused
// with a warning and leave the local value as it was. Used by BackendService on the main thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/player_data.h"
#include "platform/backend_client.h"

namespace Code::Game {

/// Writes every one of the seven named statistics of `result` into the profile, in the order
/// received; other names are skipped.
void MergeStatistics(PlayerData& player, const std::vector<StatisticValue>& result);
/// Writes "currency_soft", "currency_hard" and overlays the three unlock strings; other keys
/// are skipped.
void MergeUserData(PlayerData& player, const std::map<std::string, UserDataRecord>& result);

/// `text` as a decimal 32-bit integer ("-12", "340"), or none for anything else.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text);
/// Lays `remote` over `local` from position 0; positions past either string's end stay as they
/// are. Returns false (and changes nothing) when `remote` holds a character other than '0'/'1'.
bool OverlayUnlocks(std::string& local, std::string_view remote);

}  // namespace Code::Game
