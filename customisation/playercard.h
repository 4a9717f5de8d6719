// The player card widget: name, level, records, goals, flag and background. Two live in the scene
// (the main menu's small card and the player-card menu's big one); the GameController redraws both
// whenever the profile is saved or the level recalculated. Labels left unset are skipped.
#pragma once

#include "core/player_data.h"
#include "platform/component.h"

class RawImage;
class Text;

namespace Code::Game::UI {

class Playercard : public Behaviour {
 public:
  // --- scene data (any may be left unset) ---
  Text* PlayerName = nullptr;
  Text* PlayerLevel = nullptr;
  Text* TopDistance = nullptr;
  Text* TopHeight = nullptr;
  Text* TopSpeed = nullptr;
  Text* Goals = nullptr;
  RawImage* Country = nullptr;
  bool SmallFlag = false;  // Country shows the country's small flag (the main menu's card)

  /// Redraws the card from the profile: background, name, the five numbers, the flag.
  void UpdatePlayerCard(const PlayerData& data);
  /// How many times the card was redrawn (diagnostics and tests).
  int UpdateCount() const { return updates; }

 private:
  int updates = 0;
};

}  // namespace Code::Game::UI
