// The coach button: a coach in the player-card menu's carousel, with the coach card's background
// and the coach's live picture. Coaches are free: every click opens the buy popup's confirmation,
// and Unlock puts the coach on the coach card (which stores and saves the choice).
#pragma once

#include <memory>

#include "core/catalogue.h"
#include "customisation/unlockable_button.h"

namespace Code::Game::UI {

class UnlockableCoachButton : public UnlockableButton {
 public:
  UnlockableCoachButton() { UnlockableType = EUnlockable::COACH; }

  // --- template data ---
  Button* button = nullptr;
  RawImage* image = nullptr;     // the coach card's background
  RawImage* coachTex = nullptr;  // the coach's live picture
  Text* costText = nullptr;      // keeps the template's text
  Text* name = nullptr;

  std::shared_ptr<Code::Game::Coach> Coach;  // the coach shown

  /// Shows the card, the live picture and the name and adds the click handler.
  void Initialize(std::shared_ptr<Code::Game::Coach> c, Code::Game::GameModel* model,
                  ItemButtonEvents* events);
  /// The coach card shows this coach, which becomes the profile's coach (saved).
  void Unlock() override;

 private:
  void HandleClick();
};

}  // namespace Code::Game::UI
