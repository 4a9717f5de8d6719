#include "screens/game_over_ui_controller.h"

#include "core/game_controller.h"
#include "kick/audio_controller.h"
#include "kick/ball.h"
#include "platform/ui_button.h"
#include "screens/coach_ui_controller.h"

namespace Code::Game::UI {

void GameOverUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
  AddListeners();
  Close(0);
}

void GameOverUIController::AddListeners() {
  if (retry) retry->AddListener([this] { Retry(); });
}

void GameOverUIController::Retry() {
  Parabola::Ball::Instance().AddFinalCurrecny();
  AudioController::Instance().StopCheerEffect();
  GameController->CoachUIController->Close(0);
  ResetGame();
}

void GameOverUIController::ResetGame() { GameController->Reset(); }

}  // namespace Code::Game::UI
