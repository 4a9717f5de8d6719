// Read-outs of the shot on the loop screens: the game-over card's result (title, distance,
// reward), refreshed when that screen starts opening and when the reward is doubled, and the
// in-game bar's live distance, refreshed in the frame step while the ball is in play. Display
// only: they change no state. The scene assembly puts them on the screens' panels.
#pragma once

#include <string>

#include "platform/component.h"

class Text;

namespace Code::Game::UI {

class ShotResultView : public Behaviour {
 public:
  // --- scene data ---
  Text* title = nullptr;
  Text* distance = nullptr;
  Text* reward = nullptr;

  /// Writes the last shot of the Ball: "GOAL!" or "NICE SHOT!", its distance in metres and its
  /// reward.
  void Refresh();
};

class LiveDistanceLabel : public Behaviour {
 public:
  // --- scene data ---
  Text* label = nullptr;

  void Update() override;

 private:
  int shownMetres = -1;
};

}  // namespace Code::Game::UI
