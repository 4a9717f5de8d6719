// The football button: a ball of the catalogue in the football menu's carousel. An owned ball is
// put on the scene's ball model at once (the football menu's preview); a locked one opens the buy
// popup.
#pragma once

#include <memory>

#include "core/catalogue.h"
#include "customisation/unlockable_button.h"

namespace Code::Game::UI {

class UnlockableFootballButton : public UnlockableItemButton {
 public:
  UnlockableFootballButton() { UnlockableType = EUnlockable::FOOTBALL; }

  /// Fills the button from `ball`, applies the owned look if it is unlocked, adds the click
  /// handler.
  void Initialize(std::shared_ptr<Football> ball, Code::Game::GameModel* model,
                  ItemButtonEvents* events);
  /// The owned look when the ball's Unlocked flag is set; otherwise nothing changes. The football
  /// menu calls it at each opening.
  void UpdateUnlockState();
  /// Owned look, shown on the ball model, selected and unlocked in the profile (one save).
  void Unlock() override;

  const std::shared_ptr<Football>& Item() const { return ball; }

 private:
  void HandleClick() override;
  void Select();
  std::shared_ptr<Football> ball;
};

}  // namespace Code::Game::UI
