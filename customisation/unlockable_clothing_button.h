// The clothing button: a kit of the catalogue in the character menu's clothing carousel. An owned
// kit is worn at once on the footballer and on the card's footballer (layer "Clothing"); a locked
// one opens the buy popup.
#pragma once

#include <memory>

#include "core/catalogue.h"
#include "customisation/unlockable_button.h"

namespace Code::Game::UI {

class UnlockableClothingButton : public UnlockableItemButton {
 public:
  UnlockableClothingButton() { UnlockableType = EUnlockable::CLOTHING; }

  /// Fills the button from `clothing`, applies the owned look if it is unlocked, adds the click
  /// handler.
  void Initialize(std::shared_ptr<Clothing> clothing, Code::Game::GameModel* model,
                  ItemButtonEvents* events);
  /// The owned look when the kit's Unlocked flag is set; otherwise nothing changes.
  void UpdateUnlockState();
  /// Owned look, worn on both models, unlocked in the profile (one save).
  void Unlock() override;

  const std::shared_ptr<Clothing>& Item() const { return clothing; }

 private:
  void HandleClick() override;
  void Wear();
  std::shared_ptr<Clothing> clothing;
};

}  // namespace Code::Game::UI
