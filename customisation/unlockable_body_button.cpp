#include "customisation/unlockable_body_button.h"

#include "core/game_model.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "game/game_controller.h"

namespace Code::Game::UI {

void UnlockableBodyButton::Initialize(std::shared_ptr<Face> item, Code::Game::GameModel* owner) {
  model = owner;
  face = std::move(item);
  Fill(face->Name, face->Texture, face->UseSoftCurrency, face->Cost);
  UpdateUnlockState();
  AddClickHandler();
}

void UnlockableBodyButton::UpdateUnlockState() {
  if (face->Unlocked) ApplyOwnedLook();
}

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
  Code::Game::GameController::Instance().BuyItemPopupUICOntroller->Initialize(
      face->Name, face->Texture, face->UseSoftCurrency, face->Cost, this);
}

void UnlockableBodyButton::Unlock() {
  ApplyOwnedLook();
  Wear();
  Code::Game::GameModel& game = Model();
  game.UnlockFace(face->UnlockedDataIndex);
  // The flag follows the unlock string at once, so the next click wears the face.
  game.UpdateFaces();
}

}  // namespace Code::Game::UI
