// The rules a player's uploads and scores keep when the game itself sent them (docs/SERVER.md,
// "Forged progress"): upgrade levels stay within 1..highest and never fall, records never fall,
// and the upgrades bought never cost more than the account could have earned since it was made,
// at the best pay of the power level it held at each moment (ProgressBounds). A score far beyond
// the player's best so far is kept but waits for review before a public board shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/progress_bounds.h"
#include "server/storage.h"

namespace Server {

using StatisticUpdate = std::vector<std::pair<std::string, std::int32_t>>;

/// Why `update` cannot come from the game given the player's `progress` by `now`, or empty text.
std::string JudgeStatistics(const ProgressBounds& bounds, const PlayerProgress& progress,
                            const StatisticUpdate& update, std::int64_t now);

/// The most coins the account could have earned by `now`, its start coins included.
double EarnableCoins(const ProgressBounds& bounds, const PlayerProgress& progress,
                     std::int64_t now);

/// True when `score`, for a player whose best so far is `best` (none: a first score), waits for
/// review before the public board shows it.
bool NeedsReview(const ProgressBounds& bounds, std::int64_t score,
                 std::optional<std::int64_t> best);

}  // namespace Server
