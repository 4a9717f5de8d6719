// A currency display: the soft and hard currency amounts at the top of a screen. The
// GameController collects every active one at start-up and refreshes them after each change.
#pragma once

#include "platform/component.h"

namespace Code::Game::UI {

class CurrencyContainer : public Behaviour {
 public:
  /// Redraws both amounts from the live profile.
  void SetText();
};

}  // namespace Code::Game::UI
