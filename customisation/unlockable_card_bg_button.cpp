/*
 * Ties one catalogue background to its button. Initialize has to run first, because the click and
 * unlock paths both dereference the item it stores. The item's Unlocked flag decides whether a
 * click selects the background or makes an offer.
 */
#include "customisation/unlockable_card_bg_button.h"

#include "core/game_model.h"

namespace Code::Game::UI {

void UnlockableCardBGButton::Initialize(std::shared_ptr<PlayercardBackground> item,
                                        Code::Game::GameModel* owner,
                                        ItemButtonEvents* menuEvents) {
  model = owner;
  events = menuEvents;
  bg = std::move(item);
  Fill(bg->Name, bg->Texture, bg->UseSoftCurrency, bg->Cost);
  if (bg->Unlocked) ApplyOwnedLook();
  AddClickHandler();
}

void UnlockableCardBGButton::HandleClick() {
  if (bg->Unlocked) {
    Unlock();
    return;
  }
  AskToBuy({bg->Name, bg->Texture, bg->UseSoftCurrency, bg->Cost});
}

void UnlockableCardBGButton::Unlock() {
  Code::Game::GameModel& game = Model();
  // An owned background passes through here too, since HandleClick uses Unlock as its select step.
  game.OwnCardBackground(*bg);
  ApplyOwnedLook();
  game.PlayerData->PLayercardBG = bg;
  game.SavePlayerData();  // redraws both cards with the new background
}

}  // namespace Code::Game::UI
