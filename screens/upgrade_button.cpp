/*
 * Shows and sells one of two profile levels, with both the labels and the purchase going through
 * Level() so they read the same number. A click works out the price afresh, then either raises the
 * level, pays and refreshes, or starts the red flash. The flash shares its colour and request flag
 * with the currency display through GameModel, so the colour is set before the routine raises the
 * flag.
 */
#include "screens/upgrade_button.h"

#include <string>

#include "core/game_model.h"
#include "platform/log.h"
#include "platform/ui/text.h"
#include "screens/upgrade_cost_helper.h"

namespace Code::Game::UI {

namespace {
constexpr Color FlashRed{1, 0, 0, 1};
}

// The pointer leads into the profile itself, so it reads the new value once a purchase raises the
// level.
std::int32_t* UpgradeButton::Level() const {
  PlayerStatistics& statistics = GameModel::Instance().PlayerData->Statistics;
  switch (type) {
    case EUpgradeType::POWER:
      return &statistics.PowerLevel;
    case EUpgradeType::BOUNCE:
      return &statistics.BounceLevel;
  }
  Debug::LogError(Name() + ": UpgradeButton: argument out of range: type = " +
                  std::to_string(static_cast<int>(type)));
  return nullptr;
}

void UpgradeButton::Initialize() {
  if (!ShowLevel()) return;
  GameModel::Instance().PlayerData->CalculateLevel();
}

bool UpgradeButton::ShowLevel() {
  const std::int32_t* level = Level();
  if (!level) return false;
  if (levelText) levelText->SetText(std::to_string(*level));
  // Level 1 costs 1000 and level 25 costs 49000; from level 26 the cap holds the price at 50000.
  costForNextUpgrade = Util::UpgradeCostHelper::CalculateNextUpgradeCost(*level);
  Interactable = *level < MaxLevel;
  if (Interactable) {
    if (costText) {
      costText->SetText(costForNextUpgrade.ToString());
      costText->FontSize = CostFontSize;
    }
  } else {
    ShowMaxLevel();
    // A stored level above the maximum is shown as 99 too.
    if (levelText) levelText->SetText(std::to_string(MaxLevel));
  }
  return true;
}

void UpgradeButton::ShowMaxLevel() {
  if (!costText) return;
  costText->SetText("Max Level");
  costText->FontSize = MaxLevelFontSize;
}

void UpgradeButton::Start() { AddListeners(); }

void UpgradeButton::AddListeners() {
  AddListener([this] { OnClicked(); });
}

void UpgradeButton::OnClicked() {
  const std::int32_t* level = Level();
  if (!level) return;
  // The price of the level the profile holds now, whatever the labels last showed.
  costForNextUpgrade = Util::UpgradeCostHelper::CalculateNextUpgradeCost(*level);
  GameModel& game = GameModel::Instance();
  if (Decimal(game.PlayerData->Inventory.SoftCurrency) >= costForNextUpgrade) {
    const bool raised =
        type == EUpgradeType::POWER ? game.IncreasePowerLevel() : game.IncreaseBounceLevel();
    if (raised) {
      // This is still the price of the level before the raise; Initialize overwrites it with the
      // next one, so it must come after the payment.
      game.SubtractSoftCurrency(costForNextUpgrade.ToInt32());
      Initialize();
    } else {
      // The level reached 100: nothing is spent and the button stays at its maximum.
      Interactable = false;
      ShowMaxLevel();
      if (type == EUpgradeType::POWER && levelText) levelText->SetText(std::to_string(MaxLevel));
    }
    return;
  }
  game.FlashColor = FlashRed;
  StartRoutine(FlashCurrency());
}

Routine UpgradeButton::FlashCurrency() {
  GameModel& game = GameModel::Instance();
  game.FlashSoftCurrency = true;  // a currency display takes the request in its next frame step
  if (costText) costText->SetColor(Color::White());
  co_await WaitForSeconds{FlashStep};
  for (int blink = 0; blink < 10; ++blink) {
    if (costText) costText->SetColor(FlashRed);
    co_await WaitForSeconds{FlashStep};
    if (costText) costText->SetColor(Color::White());
    // The last white needs no wait: 1 + 10 + 9 steps of 0.15 s already make the 3 s.
    if (blink < 9) co_await WaitForSeconds{FlashStep};
  }
  game.FlashSoftCurrency = false;
}

}  // namespace Code::Game::UI
