// Read-outs of the shot on the loop screens: the game-over card's result (title, record, distance,
// reward and its parts), refreshed when that screen starts opening and when the reward is doubled,
// and the in-game bar's live distance, refreshed in the frame step while the ball is in play.
// Display only: they change no state. The scene assembly puts them on the screens' panels.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/math.h"

class Text;

namespace Code::Game::UI {

/// What the result card shows of a shot.
struct ShotResult {
  bool Goal = false;
  bool MissedTap = false;  // the tap's zone gave the worst timing
  bool TapEarly = false;   // and the arrow had not yet reached the bar's centre
  bool NewBest = false;    // the shot raised the distance record
  std::string Distance;    // whole metres, as the record keeps them ("1,234")
  int Reward = 0;          // coins the shot pays now
  int DistanceCoins = 0;   // of which for the distance alone, before any doubling
  int Gems = 0;            // hard currency of a special coin
};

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

  /// Shows the Ball's last shot and the tap that kicked it.
  void Refresh();
  /// Writes `shot`: "GOAL!", "TOO EARLY", "TOO LATE" (a missed tap) or "NICE SHOT!", whether it
  /// set the record, its distance in metres and its reward with its parts.
  void Show(const ShotResult& shot);
  /// The reward's parts as the card words them, e.g. "500 for distance · ×2 goal · +2 gems".
  static std::string RewardParts(const ShotResult& shot);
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
