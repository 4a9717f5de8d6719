#include "customisation/unlockable_coach_button.h"

#include "core/game_model.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "game/game_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "screens/coach_ui_controller.h"

namespace Code::Game::UI {

void UnlockableCoachButton::Initialize(std::shared_ptr<Code::Game::Coach> c,
                                       Code::Game::GameModel* owner) {
  model = owner;
  Coach = std::move(c);
  if (image) image->SetTexture(Coach->Texture);
  if (coachTex) coachTex->SetTexture(Coach->renderTexture);
  if (name) name->SetText(Coach->Name);
  if (button) button->AddListener([this] { HandleClick(); });
}

void UnlockableCoachButton::HandleClick() {
  Code::Game::GameController::Instance().BuyItemPopupUICOntroller->Initialize(
      Coach->Name, Coach->Texture, Coach->UseSoftCurrency, Coach->Cost, this);
}

void UnlockableCoachButton::Unlock() {
  Code::Game::GameController& game = Code::Game::GameController::Instance();
  if (game.CoachUIController) game.CoachUIController->SetCoachCard(Coach);
}

}  // namespace Code::Game::UI
