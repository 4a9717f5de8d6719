#include "screens/first_game_hints.h"

#include <cmath>

#include "core/game_controller.h"
#include "kick/player_input_controller.h"
#include "kick/timed_tap_controller.h"
#include "platform/game_object.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

void FirstGameHints::Update() {
  const GameController* game = GameController::Registered();
  if (!game || !game->PlayerData) return;
  PlayerSettings& settings = game->PlayerData->Settings;

  const auto* tap = TimedTap::TimedTapController::Registered();
  if (!settings.TapHintDone && tap && tap->BallIsKicked) settings.TapHintDone = true;
  const auto* steering = PlayerInputController::Registered();
  const bool flying = steering && steering->TakeInput;
  if (!settings.SteerHintDone && flying && std::fabs(steering->input - 0.5f) > SteeredBy)
    settings.SteerHintDone = true;

  if (tapHint && tapHint->ActiveSelf() == settings.TapHintDone)
    tapHint->SetActive(!settings.TapHintDone);
  if (tapPrompt && tapPrompt->IsEnabled() != settings.TapHintDone)
    tapPrompt->SetEnabled(settings.TapHintDone);
  const bool steerShown = flying && !settings.SteerHintDone;
  if (steerHint && steerHint->ActiveSelf() != steerShown) steerHint->SetActive(steerShown);
}

}  // namespace Code::Game::UI
