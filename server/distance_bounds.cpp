/*
 * Turns a JSON table of power levels and distances into a curve of straight pieces. Load checks
 * the whole table before replacing the stored rows, so a failed load leaves the earlier curve in
 * force. MaxDistance relies on the sorted order that Load leaves.
 */
#include "server/distance_bounds.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace Server {

bool DistanceBounds::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad JSON comes back as a discarded value and joins the other format
  // errors below.
  const nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("levels") ||
      !document["levels"].is_array()) {
    error = file.string() + ": not a JSON object with a \"levels\" array";
    return false;
  }
  std::vector<Row> read;
  for (const nlohmann::json& row : document["levels"]) {
    if (!row.is_object() || !row.contains("level_power") || !row.contains("max_distance") ||
        !row["level_power"].is_number_integer() || !row["max_distance"].is_number() ||
        row["max_distance"].get<double>() <= 0) {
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
  std::sort(read.begin(), read.end(),
            [](const Row& a, const Row& b) { return a.PowerLevel < b.PowerLevel; });
  rows = std::move(read);
  return true;
}

double DistanceBounds::MaxDistance(int powerLevel) const {
  // With no table loaded the bound is 0, below any positive distance.
  if (rows.empty()) return 0;
  if (powerLevel <= rows.front().PowerLevel) return rows.front().MaxDistance;
  if (powerLevel >= rows.back().PowerLevel) return rows.back().MaxDistance;
  // Both ends are handled above, so the match has a row before it. That row lies strictly below
  // powerLevel, so the division cannot be by zero even with repeated levels.
  const auto above = std::find_if(rows.begin(), rows.end(),
                                  [&](const Row& row) { return row.PowerLevel >= powerLevel; });
  const Row& high = *above;
  const Row& low = *(above - 1);
  // Rows (1, 100) and (5, 300) at level 2 give t = 1/4 and a bound of 150.
  const double t = static_cast<double>(powerLevel - low.PowerLevel) /
                   static_cast<double>(high.PowerLevel - low.PowerLevel);
  return low.MaxDistance + t * (high.MaxDistance - low.MaxDistance);
}

}  // namespace Server
