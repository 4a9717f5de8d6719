// UpgradeCostHelper: the price of the next power or bounce level, in exact decimals: 1000 x (2L -
// 1) for a current level L, capped at MaxCost. A static calculator read by the upgrade buttons when
// they refresh (main-menu start-up and after each purchase).
#pragma once

#include <cstdint>

#include "platform/decimal.h"

namespace Code::Game::Util {

class UpgradeCostHelper {
 public:
  static inline const std::int32_t MaxCost = 50000;

  /// The price of the level after `currentLevel`: the raw price, at most MaxCost.
  static Decimal CalculateNextUpgradeCost(std::int32_t currentLevel);

 private:
  /// (L x 2000 - 501) / 1000 rounded half to even, times 1000; the .499 always rounds down.
  static Decimal CalculateNextUpgradeCostRaw(std::int32_t currentLevel);
};

}  // namespace Code::Game::Util
