/*
 * Passes presses of the pause button on as OnPauseAsked, once the base is initialised.
 */
#include "screens/in_game_ui_controller.h"

#include "platform/ui/button.h"

namespace Code::Game::UI {

void InGameUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
  if (Settings) Settings->AddListener([this] { OnPauseAsked.Invoke(); });
}

}  // namespace Code::Game::UI
