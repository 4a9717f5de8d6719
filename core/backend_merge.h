// The two merges of downloaded backend data into the live profile, made when a restore completes.
// They lose nothing the player earned since the fresh start the restore began on: records and
// upgrade levels keep the larger of the server's and the local value; currencies are what the
// server held plus what was earned locally since then (a fresh profile starts at 0), never less
// than either alone; unlock strings unite. Downloaded values pass the checks of a stored profile:
// levels are brought into 1..100 and the default item stays owned; values the game never writes
// are refused with a warning and leave the local value as it was. Used by BackendService on the
// main thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/player_data.h"
#include "platform/backend_client.h"

namespace Code::Game {

/// Merges the seven named statistics of `result` into the profile (the larger value; the player
/// level follows the merged upgrade levels); other names are skipped.
void MergeStatistics(PlayerData& player, const std::vector<StatisticValue>& result);
/// Merges "currency_soft", "currency_hard" and the three unlock strings, and takes the board name
/// and the country when the local ones are still a fresh profile's; other keys are skipped.
void MergeUserData(PlayerData& player, const std::map<std::string, UserDataRecord>& result);

/// `text` as a decimal 32-bit integer ("-12", "340"), or none for anything else.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text);
/// Unlocks in `local` every position that `remote` unlocks; positions past the local string's end
/// are left out. Returns false (and changes nothing) when `remote` holds a character other than
/// '0'/'1'.
bool UniteUnlocks(std::string& local, std::string_view remote);

}  // namespace Code::Game
