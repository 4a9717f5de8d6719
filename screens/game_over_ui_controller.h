// The game-over screen, shown when a shot has ended: the result, the double-score offer every 2 to
// 4 kicks, the button that collects the reward and starts the next shot, the settings button and,
// once the server has ranked a record the shot set, the player's rank as the way to the board.
// Starts closed; the end of a shot opens it, and collecting asks the game controller to pay the
// shot and start the next one.
#pragma once

#include "core/base_ui_controller.h"

class Button;
class Text;

namespace Code::Game::UI {

class RewardedVideoAdButton;

class GameOverUIController : public Base::CommonFormUIController {
 public:
  // --- scene data ---
  Button* retry = nullptr;
  Button* Settings = nullptr;
  /// The double-score offer; its object is shown or hidden each time the screen opens, and the
  /// offer itself decides when it can be pressed.
  RewardedVideoAdButton* Scorex2 = nullptr;
  /// "You are #1,234 — see the board": shown once the record this shot set has its rank.
  Button* boardLink = nullptr;
  Text* boardLinkText = nullptr;

  /// The record the shot just ended set (0: none); its rank is awaited from the leaderboard.
  void AwaitRankFor(int record);

  /// Kicks between two offers: a whole number drawn from this range (inclusive).
  static constexpr int MinShotsTillDoubleScore = 2;
  static constexpr int MaxShotsTillDoubleScore = 4;

  /// The player collects: the game controller pays the shot, stops the cheer, puts the coach card
  /// away and resets the game.
  Event OnRetryAsked;

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override;
  void Update() override;

 private:
  void AddListeners();
  /// Asks for the payment and the next shot: once per opening, and not while the offer's advert is
  /// up (its result may still double the reward).
  void Retry();
  /// Shows the offer when enough kicks were made since the last one (counters not saved here).
  void UpdateDoubleScoreOffer();

  bool collected = false;  // this opening's reward was paid
  int awaitedRecord = 0;
};

}  // namespace Code::Game::UI
