#include "customisation/unlockable_country_button.h"

#include "core/game_model.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "game/game_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

void UnlockableCountryButton::Initialize(std::shared_ptr<Country> country,
                                         Code::Game::GameModel* owner) {
  model = owner;
  if (image) image->SetTexture(country->Texture);
  if (name) name->SetText(country->Name);
  c = std::move(country);
  if (button) button->AddListener([this] { HandleClick(); });
}

void UnlockableCountryButton::HandleClick() {
  Code::Game::GameController::Instance().BuyItemPopupUICOntroller->Initialize(
      c->Name, c->Texture, c->UseSoftCurrency, c->Cost, this);
}

void UnlockableCountryButton::Unlock() {
  Code::Game::GameModel& game = Model();
  game.PlayerData->Country = c->CountryCode;
  Code::Game::GameController& controller = Code::Game::GameController::Instance();
  if (controller.PlayercardMenuUIController)
    controller.PlayercardMenuUIController->CloseScrollView();
  game.NotifyProfileChanged();
  game.SavePlayerData();
}

}  // namespace Code::Game::UI
