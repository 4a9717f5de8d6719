/*
 * Shows or hides the two first-game hints on request, skipping whatever scene object is not set;
 * it keeps no state.
 */
#include "screens/first_game_hints.h"

#include "platform/game_object.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

void FirstGameHints::ShowTapHint(bool show) {
  if (tapHint) tapHint->SetActive(show);
  if (tapPrompt) tapPrompt->SetEnabled(!show);
}

void FirstGameHints::ShowSteerHint(bool show) {
  if (steerHint) steerHint->SetActive(show);
}

}  // namespace Code::Game::UI
