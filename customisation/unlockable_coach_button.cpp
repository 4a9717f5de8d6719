#include "customisation/unlockable_coach_button.h"

#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "game/game_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "screens/coach_ui_controller.h"

namespace Code::Game::UI {

void UnlockableCoachButton::Initialize(std::shared_ptr<Code::Game::Coach> c,
                                       Code::Game::GameController* owner) {
  controller = owner;
  Coach = std::move(c);
  if (image) image->SetTexture(Coach->Texture);
  if (coachTex) coachTex->SetTexture(Coach->renderTexture);
  if (name) name->SetText(Coach->Name);
  if (button) button->AddListener([this] { HandleClick(); });
}

void UnlockableCoachButton::HandleClick() {
  Controller().BuyItemPopupUICOntroller->Initialize(Coach->Name, Coach->Texture,
                                                    Coach->UseSoftCurrency, Coach->Cost, this);
}

void UnlockableCoachButton::Unlock() {
  if (Controller().CoachUIController) Controller().CoachUIController->SetCoachCard(Coach);
}

}  // namespace Code::Game::UI
