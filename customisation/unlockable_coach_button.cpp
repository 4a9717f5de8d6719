/*
 * Shows one coach on a button and sends each click to the buy popup, with no owned shortcut. The
 * choice itself is left to the model, which Unlock calls.
 */
#include "customisation/unlockable_coach_button.h"

#include "core/game_model.h"
#include "platform/ui/button.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

void UnlockableCoachButton::Initialize(std::shared_ptr<Code::Game::Coach> c,
                                       Code::Game::GameModel* owner, ItemButtonEvents* menuEvents) {
  model = owner;
  events = menuEvents;
  Coach = std::move(c);
  // Each template part may be absent and is then skipped, but the coach itself must not be null.
  if (image) image->SetTexture(Coach->Texture);
  if (coachTex) coachTex->SetTexture(Coach->renderTexture);
  if (name) name->SetText(Coach->Name);
  if (button) button->AddListener([this] { HandleClick(); });
}

void UnlockableCoachButton::HandleClick() {
  AskToBuy({Coach->Name, Coach->Texture, Coach->UseSoftCurrency, Coach->Cost});
}

void UnlockableCoachButton::Unlock() { Model().ChooseCoach(Coach); }

}  // namespace Code::Game::UI
