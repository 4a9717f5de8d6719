/*
 * Ties one ball to its button: a click selects an owned ball and saves, or offers a locked one.
 * Selecting goes through the model, and the Unlocked flag is read at each click, so a refreshed
 * flag takes effect without filling the button again.
 */
#include "customisation/unlockable_football_button.h"

#include "core/game_model.h"

namespace Code::Game::UI {

void UnlockableFootballButton::Initialize(std::shared_ptr<Football> item,
                                          Code::Game::GameModel* owner,
                                          ItemButtonEvents* menuEvents) {
  model = owner;
  events = menuEvents;
  ball = std::move(item);
  Fill(ball->Name, ball->Texture, ball->UseSoftCurrency, ball->Cost);
  UpdateUnlockState();
  AddClickHandler();
}

void UnlockableFootballButton::UpdateUnlockState() {
  if (ball->Unlocked) ApplyOwnedLook();
}

void UnlockableFootballButton::Select() { Model().SelectBall(*ball); }

void UnlockableFootballButton::HandleClick() {
  if (ball->Unlocked) {
    Select();
    Model().SavePlayerData();
    return;
  }
  AskToBuy({ball->Name, ball->Texture, ball->UseSoftCurrency, ball->Cost});
}

void UnlockableFootballButton::Unlock() {
  ApplyOwnedLook();
  // Selected before UnlockFootball, so the choice is already in the profile when the unlock is
  // recorded; unlike HandleClick, this path makes no SavePlayerData call itself.
  Select();
  Code::Game::GameModel& game = Model();
  game.UnlockFootball(ball->UnlockedDataIndex);
  // The flag follows the unlock string at once, so the next click selects the ball.
  game.UpdateFootballs();
}

}  // namespace Code::Game::UI
