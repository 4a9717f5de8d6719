// The game-over screen: the shot's result and the button that collects the reward and starts the
// next shot. Starts closed; the end of a shot opens it.
#pragma once

#include "screens/base_ui_controller.h"

class Button;

namespace Code::Game::UI {

class GameOverUIController : public Base::CommonFormUIController {
 public:
  // --- scene data ---
  Button* retry = nullptr;

 protected:
  void OnInitialize() override;

 private:
  void AddListeners();
  /// Pays the shot, stops the cheer, puts the coach card away and resets the game.
  void Retry();
  void ResetGame();
};

}  // namespace Code::Game::UI
