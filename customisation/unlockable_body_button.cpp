/*
 * Ties a face to its carousel button: a click wears and saves an owned face, or offers a locked
 * one for sale. After the purchase, Unlock changes the look, wears the face and updates the
 * profile.
 */
#include "customisation/unlockable_body_button.h"

#include "core/game_model.h"

namespace Code::Game::UI {

void UnlockableBodyButton::Initialize(std::shared_ptr<Face> item, Code::Game::GameModel* owner,
                                      ItemButtonEvents* menuEvents) {
  model = owner;
  events = menuEvents;
  face = std::move(item);
  Fill(face->Name, face->Texture, face->UseSoftCurrency, face->Cost);
  UpdateUnlockState();
  AddClickHandler();
}

void UnlockableBodyButton::UpdateUnlockState() {
  if (face->Unlocked) ApplyOwnedLook();
}

// The ID is recorded only if at least one model has a variant of that name, so an unmatched face
// leaves the profile's selection alone.
void UnlockableBodyButton::Wear() {
  Code::Game::GameModel& game = Model();
  for (Transform* model : {game.PlayerModel, game.PlayerCardPlayerModel})
    if (WearVariant(model, "Body", face->ID)) game.PlayerData->SelectedBodyID = face->ID;
}

void UnlockableBodyButton::HandleClick() {
  if (face->Unlocked) {
    Wear();
    Model().SavePlayerData();
    return;
  }
  AskToBuy({face->Name, face->Texture, face->UseSoftCurrency, face->Cost});
}

void UnlockableBodyButton::Unlock() {
  ApplyOwnedLook();
  // Worn before unlocking, so the single save covers the selection too.
  Wear();
  Code::Game::GameModel& game = Model();
  game.UnlockFace(face->UnlockedDataIndex);
  // The flag follows the unlock string at once, so the next click wears the face.
  game.UpdateFaces();
}

}  // namespace Code::Game::UI
