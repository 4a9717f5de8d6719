// The farthest distance a shot can reach at each power level, as the game's tuning allows: a
// table loaded from content/distance_bounds.json and read between its rows by straight lines.
// A submitted distance above the bound at the player's stored "level_power" is refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Server {

class DistanceBounds {
 public:
  struct Row {
    int PowerLevel;
    double MaxDistance;
  };
  /// Reads `file`; on failure returns false and says why in `error` (file, and what is wrong).
  bool Load(const std::filesystem::path& file, std::string& error);
  /// The bound at `powerLevel`: the rows' straight line between the two around it, the first or
  /// last row's value outside them.
  double MaxDistance(int powerLevel) const;
  bool Empty() const { return rows.empty(); }

  static constexpr const char* FileName = "distance_bounds.json";

 private:
  std::vector<Row> rows;  // by rising power level
};

}  // namespace Server
