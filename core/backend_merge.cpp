#include "core/backend_merge.h"

#include <algorithm>
#include <charconv>

#include "platform/log.h"

namespace Code::Game {

std::optional<std::int32_t> ParseDecimalInt32(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  if (text.empty() || text.front() == '+') return std::nullopt;
  const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

bool OverlayUnlocks(std::string& local, std::string_view remote) {
  if (remote.find_first_not_of("01") != std::string_view::npos) return false;
  const std::size_t n = std::min(local.size(), remote.size());
  for (std::size_t p = 0; p < n; ++p) local[p] = remote[p];
  return true;
}

namespace {

/// A downloaded level brought into the range a stored profile's levels are read into.
std::int32_t CheckedLevel(const StatisticValue& stat) {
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
  for (const StatisticValue& stat : result) {
    const std::string& name = stat.StatisticName;
    if (name == "top_distance")
      s.TopDistance = stat.Value;
    else if (name == "top_height")
      s.TopHeight = stat.Value;
    else if (name == "top_speed")
      s.TopSpeed = stat.Value;
    else if (name == "top_accuracy")
      s.Accuracy = stat.Value;
    else if (name == "level_power")
      s.PowerLevel = CheckedLevel(stat);
    else if (name == "level_bounce")
      s.BounceLevel = CheckedLevel(stat);
    else if (name == "level_player")
      s.Level = stat.Value;
  }
}

namespace {

void MergeCurrency(std::int32_t& amount, const std::string& key, const std::string& value) {
  if (const std::optional<std::int32_t> parsed = ParseDecimalInt32(value)) {
    amount = *parsed;
    return;
  }
  Debug::LogWarning("BackendService: \"" + key + "\" from the backend is not a decimal 32-bit " +
                    "integer (\"" + value + "\"); the local amount stays");
}

void MergeUnlocks(std::string& local, const std::string& key, const std::string& value) {
  if (!OverlayUnlocks(local, value)) {
    Debug::LogWarning("BackendService: \"" + key + "\" from the backend holds characters other " +
                      "than '0' and '1' (\"" + value + "\"); the local unlocks stay");
    return;
  }
  if (value.size() > local.size())
    Debug::LogWarning("BackendService: \"" + key + "\" from the backend is longer than the local " +
                      "string; the positions past its end are left out");
  if (OwnDefaultItem(local))
    Debug::LogWarning("BackendService: \"" + key + "\" from the backend does not own the " +
                      "default item; it stays owned");
}

}  // namespace

void MergeUserData(PlayerData& player, const std::map<std::string, UserDataRecord>& result) {
  PlayerInventory& inventory = player.Inventory;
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
  }
}

}  // namespace Code::Game
