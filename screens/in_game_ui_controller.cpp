#include "screens/in_game_ui_controller.h"

#include "game/game_controller.h"
#include "kick/ball.h"
#include "kick/parabola_controller.h"
#include "platform/physics.h"
#include "platform/ui/button.h"
#include "screens/settings_menu_ui_controller.h"

namespace Code::Game::UI {

void InGameUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
  if (Settings) Settings->AddListener([this] { Pause(); });
}

void InGameUIController::Pause() {
  Parabola::Ball& ball = Parabola::Ball::Instance();
  // Already paused (only a scripted click gets past the settings backdrop): keep the stored
  // velocity.
  if (ball.paused) return;
  vel = ball.rb ? ball.rb->Velocity() : Vector3::Zero();
  ball.paused = true;
  if (ball.rb) {
    ball.rb->SetIsKinematic(true);
    ball.rb->SetUseGravity(false);
  }
  if (Parabola::ParabolaController* path = Parabola::Ball::Instance().Path) {
    followingParabolaWhenPaused = path->Animation;
    path->Animation = false;
  }
  GameController::Instance().SettingsMenuUIController->Open(0);
  GameController::Instance().SettingsMenuUIController->ShowBackToMainMenuButton();
}

}  // namespace Code::Game::UI
