/*
 * Folds downloaded name and value pairs into a live PlayerData, changing it in place. Two entry
 * points walk the downloaded entries and hand each known name to a small helper that first checks
 * the value, then combines it with the local one. A refused value is logged and skipped, so the
 * remaining entries are still merged. Merging statistics, unlocks, name or country again with the
 * same data changes nothing more, but currencies add up, so the caller has to merge each inventory
 * download once.
 */
#include "core/backend_merge.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "platform/backend_wire.h"
#include "platform/log.h"

namespace Code::Game {

// The whole text has to be consumed: from_chars stops at the first character that is not part of
// the number, so "12a" and "12 " leave stop short of end and give none. A number past 32 bits,
// such as "2147483648", comes back with an error and gives none too.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  if (text.empty() || text.front() == '+') return std::nullopt;
  const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

bool UniteUnlocks(std::string& local, std::string_view remote) {
  // Checked over the whole string before the first write, so a refusal leaves local untouched. An
  // empty remote passes and unlocks nothing.
  if (remote.find_first_not_of("01") != std::string_view::npos) return false;
  // The shorter length bounds the loop and local never grows: local "100" with remote "0110"
  // becomes "110", and the fourth position is dropped.
  const std::size_t n = std::min(local.size(), remote.size());
  for (std::size_t p = 0; p < n; ++p)
    if (remote[p] == '1') local[p] = '1';
  return true;
}

namespace {

/// A downloaded level brought into the range a stored profile's levels are read into.
std::int32_t CheckedLevel(const StatisticValue& stat) {
  // With a range of 1..100, a downloaded 0 becomes 1 and 140 becomes 100. The clamped value then
  // competes with the local level, so an out-of-range download cannot push a level past the
  // maximum.
  const std::int32_t kept =
      std::clamp(stat.Value, PlayerData::MinUpgradeLevel, PlayerData::MaxUpgradeLevel);
  if (kept != stat.Value)
    Debug::LogWarning("BackendService: \"" + stat.StatisticName +
                      "\" from the backend = " + std::to_string(stat.Value) + " is outside " +
                      std::to_string(PlayerData::MinUpgradeLevel) + ".." +
                      std::to_string(PlayerData::MaxUpgradeLevel) + "; using " +
                      std::to_string(kept));
  return kept;
}

}  // namespace

void MergeStatistics(PlayerData& player, const std::vector<StatisticValue>& result) {
  PlayerStatistics& s = player.Statistics;
  // Taking the maximum makes the result independent of the order of the entries and of a name that
  // appears twice.
  const auto keepLarger = [](std::int32_t& local, std::int32_t remote) {
    local = std::max(local, remote);
  };
  for (const StatisticValue& stat : result) {
    const std::string& name = stat.StatisticName;
    if (name == "top_distance")
      keepLarger(s.TopDistance, stat.Value);
    else if (name == "top_height")
      keepLarger(s.TopHeight, stat.Value);
    else if (name == "top_speed")
      keepLarger(s.TopSpeed, stat.Value);
    else if (name == "top_accuracy")
      keepLarger(s.Accuracy, stat.Value);
    else if (name == "level_power")
      keepLarger(s.PowerLevel, CheckedLevel(stat));
    else if (name == "level_bounce")
      keepLarger(s.BounceLevel, CheckedLevel(stat));
    // "level_player" is not taken: the player level is worked out from the merged levels.
  }
  // Worked out after the loop because either upgrade level may arrive last, or not at all; it then
  // follows from the local level.
  s.Level = LevelFor(s.PowerLevel, s.BounceLevel);
}

namespace {

void MergeCurrency(std::int32_t& amount, const std::string& key, const std::string& value) {
  // Text that is not a plain 32-bit number is refused rather than read as 0, and the local amount
  // is left alone.
  const std::optional<std::int32_t> held = ParseDecimalInt32(value);
  if (!held) {
    Debug::LogWarning("BackendService: \"" + key + "\" from the backend is not a decimal 32-bit " +
                      "integer (\"" + value + "\"); the local amount stays");
    return;
  }
  // The local amount is what was earned (and spent) since the fresh start, which began at 0.
  const std::int64_t sum =
      std::clamp<std::int64_t>(std::int64_t{*held} + amount, INT32_MIN, INT32_MAX);
  // Held 200 and local 50 give 250. If the local amount is -30, the sum is 170 and the held 200
  // wins. The sum is formed in 64 bits and clamped, so two large amounts stop at INT32_MAX instead
  // of wrapping round.
  amount = static_cast<std::int32_t>(std::max({sum, std::int64_t{*held}, std::int64_t{amount}}));
}

void MergeUnlocks(std::string& local, const std::string& key, const std::string& value) {
  if (!UniteUnlocks(local, value)) {
    Debug::LogWarning("BackendService: \"" + key + "\" from the backend holds characters other " +
                      "than '0' and '1' (\"" + value + "\"); the local unlocks stay");
    return;
  }
  if (value.size() > local.size())
    Debug::LogWarning("BackendService: \"" + key + "\" from the backend is longer than the local " +
                      "string; the positions past its end are left out");
  // Runs after the union, so it looks at the merged string; a refused download has already
  // returned above.
  if (OwnDefaultItem(local))
    Debug::LogWarning("BackendService: \"" + key + "\": the default item is always owned");
}

/// The board name comes back unless the player named themselves since the fresh start.
void MergeName(PlayerData& player, const std::string& value) {
  // Compared with a default-constructed profile, so a player whose name equals the default counts
  // as not having chosen one.
  if (player.Name != PlayerData().Name) return;
  if (!BackendWire::IsBoardName(value)) {
    Debug::LogWarning(
        "BackendService: the name from the backend is not one the game keeps; the "
        "local name stays");
    return;
  }
  player.Name = value;
}

/// Likewise the home country, unless one other than the fresh profile's was chosen since.
void MergeCountry(PlayerData& player, const std::string& value) {
  if (player.Country != PlayerData().Country) return;
  // A code that matches no country of the game leaves the local choice in place.
  if (const std::optional<ECountry> country = CountryFromCode(value))
    player.Country = *country;
  else
    Debug::LogWarning("BackendService: the country \"" + value +
                      "\" from the backend is not one of the game's; the local one stays");
}

}  // namespace

void MergeUserData(PlayerData& player, const std::map<std::string, UserDataRecord>& result) {
  PlayerInventory& inventory = player.Inventory;
  // Map keys are unique, so each currency is added at most once per call.
  for (const auto& [key, record] : result) {
    if (key == "currency_soft")
      MergeCurrency(inventory.SoftCurrency, key, record.Value);
    else if (key == "currency_hard")
      MergeCurrency(inventory.HardCurrency, key, record.Value);
    else if (key == "unlocked_clothing")
      MergeUnlocks(inventory.ClothingUnlockedData, key, record.Value);
    else if (key == "unlocked_football")
      MergeUnlocks(inventory.FootballUnlockedData, key, record.Value);
    else if (key == "unlocked_faces")
      MergeUnlocks(inventory.FaceUnlockedData, key, record.Value);
    else if (key == BackendWire::NameKey)
      MergeName(player, record.Value);
    else if (key == BackendWire::CountryKey)
      MergeCountry(player, record.Value);
  }
}

}  // namespace Code::Game
