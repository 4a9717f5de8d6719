/*
 * Shows one country on a button and offers it on each click. Unlock then writes the country code
 * to the profile, tells the menu and the cards, and saves.
 */
#include "customisation/unlockable_country_button.h"

#include "core/game_model.h"
#include "platform/ui/button.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

void UnlockableCountryButton::Initialize(std::shared_ptr<Country> country,
                                         Code::Game::GameModel* owner,
                                         ItemButtonEvents* menuEvents) {
  model = owner;
  events = menuEvents;
  if (image) image->SetTexture(country->Texture);
  if (name) name->SetText(country->Name);
  // Moved last, because the lines above still read `country` and a moved-from shared_ptr is null.
  c = std::move(country);
  if (button) button->AddListener([this] { HandleClick(); });
}

void UnlockableCountryButton::HandleClick() {
  AskToBuy({c->Name, c->Texture, c->UseSoftCurrency, c->Cost});
}

void UnlockableCountryButton::Unlock() {
  Code::Game::GameModel& game = Model();
  game.PlayerData->Country = c->CountryCode;
  // Raised after the profile has changed, so listeners already find the new country there.
  if (events) events->OnCountryChosen.Invoke();
  game.NotifyProfileChanged();
  game.SavePlayerData();
}

}  // namespace Code::Game::UI
