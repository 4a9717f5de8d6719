// The player card widget: name, level, records, flag, background and the footballer's picture.
// Two live in the scene (main menu and player-card menu); the GameController redraws both.
#pragma once

#include "core/player_data.h"
#include "platform/component.h"

namespace Code::Game::UI {

class Playercard : public Behaviour {
 public:
  /// Redraws the card from the profile.
  void UpdatePlayerCard(const PlayerData& data);
  /// How many times the card was redrawn (diagnostics and tests).
  int UpdateCount() const { return updates; }

 private:
  int updates = 0;
};

}  // namespace Code::Game::UI
