#include "customisation/unlockable_football_button.h"

#include "customisation/football_menu_ui_controller.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "game/game_controller.h"

namespace Code::Game::UI {

void UnlockableFootballButton::Initialize(std::shared_ptr<Football> item,
                                          Code::Game::GameController* owner) {
  controller = owner;
  ball = std::move(item);
  Fill(ball->Name, ball->Texture, ball->UseSoftCurrency, ball->Cost);
  UpdateUnlockState();
  AddClickHandler();
}

void UnlockableFootballButton::UpdateUnlockState() {
  if (ball->Unlocked) ApplyOwnedLook();
}

void UnlockableFootballButton::Select() {
  Code::Game::GameController& game = Controller();
  if (game.FootballMenuUIController) game.FootballMenuUIController->ShowBall(*ball);
  game.PlayerData->SelectedBallID = ball->Name;
}

void UnlockableFootballButton::HandleClick() {
  if (ball->Unlocked) {
    Select();
    Controller().SavePlayerData();
    return;
  }
  Controller().BuyItemPopupUICOntroller->Initialize(ball->Name, ball->Texture,
                                                    ball->UseSoftCurrency, ball->Cost, this);
}

void UnlockableFootballButton::Unlock() {
  ApplyOwnedLook();
  Select();
  Code::Game::GameController& game = Controller();
  game.UnlockFootball(ball->UnlockedDataIndex);
  // The flag follows the unlock string at once, so the next click selects the ball.
  game.UpdateFootballs();
}

}  // namespace Code::Game::UI
