// CurrencyContainer: the soft and hard currency amounts shown at the top of a screen. The
// GameController collects every one at start-up and calls SetText after each currency change (the
// model's CurrencyChanged);
// each frame step a container takes a pending flash request (green: coins added, red: a purchase
// refused) and blinks that amount for 3 s. The first container to step takes a request.
#pragma once

#include "platform/component.h"
#include "platform/routine.h"

class RectTransform;
class Text;

namespace Code::Game::UI {

class CurrencyContainer : public Behaviour {
 public:
  // --- scene data ---
  Text* softCurrency = nullptr;
  Text* hardCurrency = nullptr;

  /// The container's own rectangle, taken when it first becomes active.
  RectTransform* T = nullptr;

  /// Half a blink (s): ten blinks take 3 s.
  static constexpr float FlashStep = 0.15f;

  /// Redraws both amounts from the live profile (the soft one shortened to five characters) and
  /// rebuilds the layout at once so the container fits the new widths in this frame.
  void SetText();

  void OnCreate() override;
  void Update() override;

 private:
  Routine FlashCurrency(Text& target);
};

}  // namespace Code::Game::UI
