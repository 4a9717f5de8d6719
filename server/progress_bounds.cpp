/*
 * Loads a JSON table of distances by power level, with upgrade prices, pay figures and review
 * figures, and computes limits from it. Load checks the document and keeps the rows sorted, which
 * MaxDistance needs to interpolate between them. UpgradeCost adds up UpgradePrice level by level,
 * and PayPerSecond builds on MaxDistance. Load has to succeed before the other methods give
 * meaningful results.
 */
#include "server/progress_bounds.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace Server {
namespace {

using Json = nlohmann::json;

/// `document[group][name]` as a positive number, or false with `error` saying which is missing.
bool Positive(const Json& document, const char* group, const char* name, double& value,
              std::string& error) {
  // The group is looked up only after contains, because operator[] on a const Json must not be
  // given a missing key. The checks below run in order for the same reason, each relying on the
  // one before.
  const Json* part = document.contains(group) ? &document[group] : nullptr;
  if (!part || !part->is_object() || !part->contains(name) || !(*part)[name].is_number() ||
      (*part)[name].get<double>() <= 0) {
    error = std::string("\"") + group + "\" needs a positive \"" + name + "\"";
    return false;
  }
  value = (*part)[name].get<double>();
  return true;
}

}  // namespace

bool ProgressBounds::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions switched off, malformed text gives a discarded value, which the next test
  // turns into an ordinary error.
  const Json document = Json::parse(text.str(), nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("levels") ||
      !document["levels"].is_array()) {
    error = file.string() + ": not a JSON object with a \"levels\" array";
    return false;
  }
  std::vector<Row> read;
  for (const Json& row : document["levels"]) {
    if (!row.is_object() || !row.contains("level_power") || !row.contains("max_distance") ||
        !row["level_power"].is_number_integer() || !row["max_distance"].is_number() ||
        row["max_distance"].get<double>() <= 0) {
      // The size of `read` is the number of rows accepted so far, so rows are numbered from 0: a
      // bad first row is reported as row 0.
      error = file.string() + ": row " + std::to_string(read.size()) +
              " needs an integer \"level_power\" and a positive \"max_distance\"";
      return false;
    }
    read.push_back({row["level_power"].get<int>(), row["max_distance"].get<double>()});
  }
  if (read.empty()) {
    error = file.string() + ": \"levels\" is empty";
    return false;
  }
  double first = 0, step = 0, top = 0, highest = 0;
  std::string what;
  // The chain stops at the first failure, so `what` names the first bad entry in this order. The
  // upgrade figures pass through local doubles because their fields are whole numbers.
  if (!Positive(document, "upgrades", "first_price", first, what) ||
      !Positive(document, "upgrades", "price_step", step, what) ||
      !Positive(document, "upgrades", "max_price", top, what) ||
      !Positive(document, "upgrades", "highest_level", highest, what) ||
      !Positive(document, "pay", "coins_per_hundred", coinsPerHundred, what) ||
      !Positive(document, "pay", "best_multiplier", bestMultiplier, what) ||
      !Positive(document, "pay", "shortest_shot_seconds", shortestShotSeconds, what) ||
      !Positive(document, "pay", "start_coins", startCoins, what) ||
      !Positive(document, "review", "factor", reviewFactor, what) ||
      !Positive(document, "review", "slack", reviewSlack, what)) {
    error = file.string() + ": " + what;
    return false;
  }
  // The file may list its rows in any order; MaxDistance relies on ascending power levels.
  std::sort(read.begin(), read.end(),
            [](const Row& a, const Row& b) { return a.PowerLevel < b.PowerLevel; });
  rows = std::move(read);
  // The casts drop any fraction: a price of 10.9 becomes 10.
  firstPrice = static_cast<std::int64_t>(first);
  priceStep = static_cast<std::int64_t>(step);
  maxPrice = static_cast<std::int64_t>(top);
  highestLevel = static_cast<int>(highest);
  return true;
}

double ProgressBounds::MaxDistance(int powerLevel) const {
  if (rows.empty()) return 0;
  // Levels outside the table take the nearest end row, with no extrapolation. Past these two tests
  // the level lies strictly between the ends, so the search below finds a row and that row has one
  // before it.
  if (powerLevel <= rows.front().PowerLevel) return rows.front().MaxDistance;
  if (powerLevel >= rows.back().PowerLevel) return rows.back().MaxDistance;
  const auto above = std::find_if(rows.begin(), rows.end(),
                                  [&](const Row& row) { return row.PowerLevel >= powerLevel; });
  const Row& high = *above;
  const Row& low = *(above - 1);
  // With rows (1, 100) and (5, 300), level 2 gives t = 0.25 and a distance of 150. The divisor is
  // never 0, even with duplicate levels: `above` is the first row at or over the level, so `low`
  // is strictly under it.
  const double t = static_cast<double>(powerLevel - low.PowerLevel) /
                   static_cast<double>(high.PowerLevel - low.PowerLevel);
  return low.MaxDistance + t * (high.MaxDistance - low.MaxDistance);
}

std::int64_t ProgressBounds::UpgradePrice(int level) const {
  // Linear up to a ceiling, with levels under 1 priced as level 1. With first price 100, step 50
  // and maximum 220, level 3 costs 200 and level 4 costs 220, not 250.
  return std::min(maxPrice, firstPrice + priceStep * (std::max(level, 1) - 1));
}

std::int64_t ProgressBounds::UpgradeCost(int level) const {
  std::int64_t cost = 0;
  // Reaching a level pays for each level below it: with the prices 100, 150 and 200, level 4 costs
  // 450. Level 1 or less costs 0, and levels past highestLevel cost the same as highestLevel.
  for (int from = 1; from < std::min(level, highestLevel); ++from) cost += UpgradePrice(from);
  return cost;
}

double ProgressBounds::PayPerSecond(int powerLevel) const {
  // Distance counts in whole hundreds: 250 gives 2 and 350 gives 4. With 10 coins per hundred,
  // multiplier 2 and shots of 4 seconds, a distance of 250 pays 10 * 2 * 2 / 4 = 10 per second.
  const double hundreds = std::nearbyint(MaxDistance(powerLevel) / 100.0);  // halves to even
  return coinsPerHundred * hundreds * bestMultiplier / shortestShotSeconds;
}

}  // namespace Server
