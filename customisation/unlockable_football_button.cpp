#include "customisation/unlockable_football_button.h"

#include "core/game_model.h"
#include "customisation/football_menu_ui_controller.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "game/game_controller.h"

namespace Code::Game::UI {

void UnlockableFootballButton::Initialize(std::shared_ptr<Football> item,
                                          Code::Game::GameModel* owner) {
  model = owner;
  ball = std::move(item);
  Fill(ball->Name, ball->Texture, ball->UseSoftCurrency, ball->Cost);
  UpdateUnlockState();
  AddClickHandler();
}

void UnlockableFootballButton::UpdateUnlockState() {
  if (ball->Unlocked) ApplyOwnedLook();
}

void UnlockableFootballButton::Select() {
  Code::Game::GameController& controller = Code::Game::GameController::Instance();
  if (controller.FootballMenuUIController) controller.FootballMenuUIController->ShowBall(*ball);
  Model().PlayerData->SelectedBallID = ball->Name;
}

void UnlockableFootballButton::HandleClick() {
  if (ball->Unlocked) {
    Select();
    Model().SavePlayerData();
    return;
  }
  Code::Game::GameController::Instance().BuyItemPopupUICOntroller->Initialize(
      ball->Name, ball->Texture, ball->UseSoftCurrency, ball->Cost, this);
}

void UnlockableFootballButton::Unlock() {
  ApplyOwnedLook();
  Select();
  Code::Game::GameModel& game = Model();
  game.UnlockFootball(ball->UnlockedDataIndex);
  // The flag follows the unlock string at once, so the next click selects the ball.
  game.UpdateFootballs();
}

}  // namespace Code::Game::UI
