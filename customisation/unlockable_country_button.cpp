#include "customisation/unlockable_country_button.h"

#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "game/game_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

void UnlockableCountryButton::Initialize(std::shared_ptr<Country> country,
                                         Code::Game::GameController* owner) {
  controller = owner;
  if (image) image->SetTexture(country->Texture);
  if (name) name->SetText(country->Name);
  c = std::move(country);
  if (button) button->AddListener([this] { HandleClick(); });
}

void UnlockableCountryButton::HandleClick() {
  Controller().BuyItemPopupUICOntroller->Initialize(c->Name, c->Texture, c->UseSoftCurrency,
                                                    c->Cost, this);
}

void UnlockableCountryButton::Unlock() {
  Code::Game::GameController& game = Controller();
  game.PlayerData->Country = c->CountryCode;
  if (game.PlayercardMenuUIController) game.PlayercardMenuUIController->CloseScrollView();
  game.UpdatePlayerCards();
  game.SavePlayerData();
}

}  // namespace Code::Game::UI
