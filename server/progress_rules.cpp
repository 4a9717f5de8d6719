/*
 * Judges uploads and scores by arithmetic on what the caller hands in: the stored progress, the
 * bounds and the time in seconds. JudgeStatistics checks each value of an upload against its range
 * and the stored one, then weighs the price of the resulting levels against EarnableCoins. A
 * refusal comes back as text, and empty text accepts.
 */
#include "server/progress_rules.h"

#include <algorithm>
#include <map>

namespace Server {
namespace {

bool IsLevel(const std::string& name) { return name == "level_power" || name == "level_bounce"; }
bool IsRecord(const std::string& name) {
  return name == "top_distance" || name == "top_height" || name == "top_speed" ||
         name == "top_accuracy";
}

std::int32_t Stored(const PlayerProgress& progress, const std::string& name) {
  const auto found = progress.Statistics.find(name);
  if (found != progress.Statistics.end()) return found->second;
  return IsLevel(name) ? 1 : 0;  // a new profile's values
}

}  // namespace

// Adds up pay span by span, each at the level held during it, so `PowerChanges` must be in rising
// time. Created at 0, power 5 from 60, now 100: start coins + 60 * pay at 1 + 40 * pay at 5.
double EarnableCoins(const ProgressBounds& bounds, const PlayerProgress& progress,
                     std::int64_t now) {
  double coins = bounds.StartCoins();
  std::int64_t from = progress.AccountCreatedAt;
  int power = 1;
  for (const auto& [at, level] : progress.PowerChanges) {
    if (at > from) {
      coins += static_cast<double>(at - from) * bounds.PayPerSecond(power);
      from = at;
    }
    // Also taken when the change adds no time, as one made in the second of creation.
    power = level;
  }
  if (now > from) coins += static_cast<double>(now - from) * bounds.PayPerSecond(power);
  return coins;
}

std::string JudgeStatistics(const ProgressBounds& bounds, const PlayerProgress& progress,
                            const StatisticUpdate& update, std::int64_t now) {
  std::map<std::string, std::int32_t> next;
  for (const auto& [name, value] : update) {
    const std::int32_t stored = Stored(progress, name);
    if (IsLevel(name) && (value < 1 || value > bounds.HighestLevel()))
      return "\"" + name + "\" must be 1 to " + std::to_string(bounds.HighestLevel());
    if (name == "level_player" && (value < 0 || value > bounds.HighestLevel()))
      return "\"level_player\" must be 0 to " + std::to_string(bounds.HighestLevel());
    if ((IsLevel(name) || IsRecord(name)) && value < stored)
      return "\"" + name + "\" may only rise (" + std::to_string(stored) + " is stored)";
    next[name] = value;
  }
  const auto level = [&](const char* name) {
    const auto found = next.find(name);
    return found != next.end() ? found->second : Stored(progress, name);
  };
  const int power = level("level_power"), bounce = level("level_bounce");
  if (power == Stored(progress, "level_power") && bounce == Stored(progress, "level_bounce"))
    return {};
  // Both sides are totals since the account was made, so the full price from level 1 counts, not
  // just this upload's step.
  const double cost = static_cast<double>(bounds.UpgradeCost(power)) +
                      static_cast<double>(bounds.UpgradeCost(bounce));
  const double earnable = EarnableCoins(bounds, progress, now);
  if (cost > earnable)
    return "power " + std::to_string(power) + " and bounce " + std::to_string(bounce) + " cost " +
           std::to_string(static_cast<long long>(cost)) +
           " coins, more than this account could have earned by now (" +
           std::to_string(static_cast<long long>(earnable)) + ")";
  return {};
}

bool NeedsReview(const ProgressBounds& bounds, std::int64_t score,
                 std::optional<std::int64_t> best) {
  // A first score counts as a best of 0, leaving the slack alone as its threshold.
  return static_cast<double>(score) > bounds.ReviewAbove(best.value_or(0));
}

}  // namespace Server
