/*
 * Ties one kit to its button and turns a click into wearing the kit or offering it, depending on
 * the kit's Unlocked flag. Wear changes the models and the profile in memory, so each path that
 * calls it has to get the profile stored as well.
 */
#include "customisation/unlockable_clothing_button.h"

#include "core/game_model.h"

namespace Code::Game::UI {

void UnlockableClothingButton::Initialize(std::shared_ptr<Clothing> item,
                                          Code::Game::GameModel* owner,
                                          ItemButtonEvents* menuEvents) {
  model = owner;
  events = menuEvents;
  clothing = std::move(item);
  Fill(clothing->Name, clothing->Texture, clothing->UseSoftCurrency, clothing->Cost);
  UpdateUnlockState();
  AddClickHandler();
}

void UnlockableClothingButton::UpdateUnlockState() {
  if (clothing->Unlocked) ApplyOwnedLook();
}

void UnlockableClothingButton::Wear() {
  Code::Game::GameModel& game = Model();
  // The selection changes if at least one model takes the variant; when neither does, the profile
  // keeps its earlier clothing ID.
  for (Transform* model : {game.PlayerModel, game.PlayerCardPlayerModel})
    if (WearVariant(model, "Clothing", clothing->ID))
      game.PlayerData->SelectedClothingID = clothing->ID;
}

void UnlockableClothingButton::HandleClick() {
  if (clothing->Unlocked) {
    Wear();
    Model().SavePlayerData();
    return;
  }
  AskToBuy({clothing->Name, clothing->Texture, clothing->UseSoftCurrency, clothing->Cost});
}

void UnlockableClothingButton::Unlock() {
  ApplyOwnedLook();
  // Worn before UnlockClothing, so the new selection is already in the profile when the unlock is
  // recorded; no separate save follows here.
  Wear();
  Code::Game::GameModel& game = Model();
  game.UnlockClothing(clothing->UnlockedDataIndex);
  // The flag follows the unlock string at once, so the next click wears the kit.
  game.UpdateClothing();
}

}  // namespace Code::Game::UI
