// Read-outs of the shot on the loop screens: the game-over card's result (title, record, distance,
// reward and its parts), refreshed when that screen starts opening, and the in-game bar's live
// distance, refreshed in the frame step while the ball is in play. Display only: they change no
// state.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/math.h"

class Text;

namespace Code::Game::UI {

class ShotResultView : public Behaviour {
 public:
  // --- scene data ---
  Text* title = nullptr;
  Text* distanceCaption = nullptr;  // "DISTANCE", or "NEW BEST!" when the shot set the record
  Text* distance = nullptr;
  Text* reward = nullptr;
  Text* rewardParts = nullptr;          // how the reward was made: distance coins, doublings, gems
  Color captionColor = Color::Black();  // the caption's colour, and the record's
  Color newBestColor = Color::Black();

  /// Writes the last shot of the Ball: "GOAL!", "TOO EARLY", "TOO LATE" (a missed tap) or "NICE
  /// SHOT!", whether it set the record, its distance in metres and its reward with its parts.
  void Refresh();
  /// The reward's parts as the card words them, e.g. "500 for distance · ×2 goal · +2 gems".
  static std::string RewardParts(int distanceCoins, bool goal, bool offerTaken, int gems);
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
