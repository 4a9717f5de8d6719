// UpgradeButton: a main-menu button that buys the next power or bounce level with soft currency.
// It shows the level and the price, turns to "Max Level" at 99, and when the player cannot afford
// the price it blinks its price red and asks a currency display to flash. A Button on the main
// menu; refreshed by Initialize (start-up, after a purchase); its flash routine runs 3 s.
#pragma once

#include <cstdint>

#include "platform/decimal.h"
#include "platform/routine.h"
#include "platform/ui/button.h"

class Text;

namespace Code::Game::UI {

enum class EUpgradeType : std::int32_t { POWER = 0, BOUNCE = 1 };

class UpgradeButton : public Button {
 public:
  UpgradeButton() = default;
  /// `type` is scene data: which level the button buys.
  explicit UpgradeButton(EUpgradeType type) : type(type) {}

  // --- scene data ---
  Text* levelText = nullptr;
  Text* costText = nullptr;

  /// Font sizes of the price and of "Max Level" (canvas units before the label's own scale).
  static constexpr float CostFontSize = 24;
  static constexpr float MaxLevelFontSize = 18;
  /// The highest level that can be bought.
  static constexpr std::int32_t MaxLevel = 99;
  /// Half a blink of the red flash (s): ten blinks take 3 s.
  static constexpr float FlashStep = 0.15f;

  /// Refreshes both labels, the stored price and the interactable flag from the profile, then
  /// recalculates the player level. A type outside the enumeration is logged as an
  /// argument-out-of-range error and changes nothing.
  void Initialize();
  /// The refresh of Initialize without the level recalculation (the view of a changed profile);
  /// false for a type outside the enumeration.
  bool ShowLevel();

  EUpgradeType Type() const { return type; }
  const Decimal& CostForNextUpgrade() const { return costForNextUpgrade; }

  /// Attaches the click handler before the first frame.
  void Start() override;

 private:
  void AddListeners();
  void OnClicked();
  /// The level the type reads, or nullptr after logging the out-of-range error.
  std::int32_t* Level() const;
  void ShowMaxLevel();
  Routine FlashCurrency();

  EUpgradeType type = EUpgradeType::POWER;
  Decimal costForNextUpgrade;
};

}  // namespace Code::Game::UI
