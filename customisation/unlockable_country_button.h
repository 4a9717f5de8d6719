// The country button: a home country in the player-card menu's carousel. Countries are free: every
// click opens the buy popup's confirmation, and Unlock makes the country the player's.
#pragma once

#include <memory>

#include "core/catalogue.h"
#include "customisation/unlockable_button.h"

namespace Code::Game::UI {

class UnlockableCountryButton : public UnlockableButton {
 public:
  UnlockableCountryButton() { UnlockableType = EUnlockable::COUNTRY; }

  // --- template data ---
  Button* button = nullptr;
  RawImage* image = nullptr;  // the flag
  Text* name = nullptr;

  /// Shows the flag and the name and adds the click handler.
  void Initialize(std::shared_ptr<Country> country, Code::Game::GameModel* model,
                  ItemButtonEvents* events);
  /// The player's country becomes this one; the card menu's list closes; cards redrawn; saved.
  void Unlock() override;

  const std::shared_ptr<Country>& Item() const { return c; }

 private:
  void HandleClick();
  std::shared_ptr<Country> c;
};

}  // namespace Code::Game::UI
