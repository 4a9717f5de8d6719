// What the game's tuning lets a player's progress do, loaded from content/progress_bounds.json:
// the farthest distance a shot can reach at each power level (read between the table's rows by
// straight lines), the upgrades' prices, the most a shot can pay and how quickly shots can follow
// each other, and when a score waits for review. The server's progress rules
// (server/progress_rules.h) judge uploads and scores by them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Server {

class ProgressBounds {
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
  /// The price of the level after `level`.
  std::int64_t UpgradePrice(int level) const;
  /// The price of every level from 1 up to `level`.
  std::int64_t UpgradeCost(int level) const;
  int HighestLevel() const { return highestLevel; }
  /// The most coins a second of play can earn at `powerLevel`: the best pay of a shot at its
  /// distance bound over the shortest shot.
  double PayPerSecond(int powerLevel) const;
  double StartCoins() const { return startCoins; }
  double ShortestShotSeconds() const { return shortestShotSeconds; }
  /// A score above this, for a player whose best so far is `best`, waits for review.
  double ReviewAbove(std::int64_t best) const {
    return reviewFactor * static_cast<double>(best) + reviewSlack;
  }

  static constexpr const char* FileName = "progress_bounds.json";

 private:
  std::vector<Row> rows;  // by rising power level
  std::int64_t firstPrice = 0, priceStep = 0, maxPrice = 0;
  int highestLevel = 100;
  double coinsPerHundred = 0, bestMultiplier = 1, shortestShotSeconds = 1, startCoins = 0;
  double reviewFactor = 1, reviewSlack = 0;
};

}  // namespace Server
