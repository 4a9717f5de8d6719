#include "screens/upgrade_cost_helper.h"

namespace Code::Game::Util {

Decimal UpgradeCostHelper::CalculateNextUpgradeCostRaw(std::int32_t currentLevel) {
  // The product is a 32-bit integer as the formula states; the wrap past 2^31 is defined here.
  const auto product =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(currentLevel) * 2000u - 501u);
  return Decimal::Round(Decimal(product) / Decimal(1000), 0) * Decimal(1000);
}

Decimal UpgradeCostHelper::CalculateNextUpgradeCost(std::int32_t currentLevel) {
  return Decimal::Min(CalculateNextUpgradeCostRaw(currentLevel), Decimal(MaxCost));
}

}  // namespace Code::Game::Util
