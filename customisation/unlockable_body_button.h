// The face button: a face of the catalogue in the character menu's face carousel. An owned face is
// worn at once on the footballer and on the card's footballer (layer "Body"); a locked one opens
// the buy popup.
#pragma once

#include <memory>

#include "core/catalogue.h"
#include "customisation/unlockable_button.h"

namespace Code::Game::UI {

class UnlockableBodyButton : public UnlockableItemButton {
 public:
  UnlockableBodyButton() { UnlockableType = EUnlockable::FACE; }

  /// Fills the button from `face`, applies the owned look if it is unlocked, adds the click
  /// handler.
  void Initialize(std::shared_ptr<Face> face, Code::Game::GameModel* model,
                  ItemButtonEvents* events);
  /// The owned look when the face's Unlocked flag is set; otherwise nothing changes.
  void UpdateUnlockState();
  /// Owned look, worn on both models, unlocked in the profile (one save).
  void Unlock() override;

  const std::shared_ptr<Face>& Item() const { return face; }

 private:
  void HandleClick() override;
  void Wear();
  std::shared_ptr<Face> face;
};

}  // namespace Code::Game::UI
