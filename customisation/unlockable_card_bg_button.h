// The card-background button: a player-card background in the player-card menu's carousel. A click
// on an owned background makes it the card's background; a locked one opens the buy popup.
// Ownership of backgrounds is kept under its own stored-settings key (GameModel).
#pragma once

#include <memory>

#include "core/catalogue.h"
#include "customisation/unlockable_button.h"

namespace Code::Game::UI {

class UnlockableCardBGButton : public UnlockableItemButton {
 public:
  UnlockableCardBGButton() { UnlockableType = EUnlockable::PLAYERCARD; }

  /// Fills the button from `bg`; an owned background takes the owned look; adds the click handler.
  void Initialize(std::shared_ptr<PlayercardBackground> bg, Code::Game::GameModel* model,
                  ItemButtonEvents* events);
  /// Owns the background (remembered across runs), owned look, chosen for the card, saved.
  void Unlock() override;

  const std::shared_ptr<PlayercardBackground>& Item() const { return bg; }

 private:
  void HandleClick() override;
  std::shared_ptr<PlayercardBackground> bg;
};

}  // namespace Code::Game::UI
