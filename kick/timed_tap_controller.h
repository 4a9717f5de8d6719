// The timed tap: takes the one tap of a shot, picks the tap model of the zone under the arrow and
// runs the 2.4 s kick sequence that launches the ball. Each beat of the kick is an event that the
// game controller listens to (it moves the screens). A singleton on its own object.
#pragma once

#include <string>
#include <vector>

#include "core/singleton.h"
#include "kick/tap_model.h"
#include "platform/event.h"
#include "platform/routine.h"

class AnimationController;

namespace Code::Game::TimedTap {

class ArrowController;

class TimedTapController : public Util::Singleton<TimedTapController> {
 public:
  // --- scene data ---
  std::vector<TimedTapModel> timedTapModels;
  ArrowController* arrow = nullptr;
  AnimationController* characterAnimator = nullptr;

  /// True from the start of the kick sequence until the next Reset.
  bool BallIsKicked = false;

  // --- the beats of a kick, in order ---
  /// The tap was taken (the arrow stopped).
  Event OnTapTaken;
  /// The kick sequence began with CurrentModel(); KickLine() is its line of words.
  Event OnKickStarted;
  /// The run-up, a second into the kick.
  Event OnKickRunUp;
  /// The ball left the foot and rides the parabola.
  Event OnBallLaunched;

  /// Ready to aim: clears the tap state and starts the arrow.
  void Reset();
  /// The tap; ignored while a tap or a kick is under way.
  void PerformTap();

  const TimedTapModel* CurrentModel() const { return currentTimedTapModel; }
  /// The line drawn from the current model's words for this kick.
  const std::string& KickLine() const { return kickLine; }
  ETapColor CurrentTappedColor() const { return currentTappedColor; }
  /// The last tap came before the arrow reached the bar's centre (a miss then reads "too early");
  /// false when it came after (too late).
  bool TappedEarly() const { return tappedEarly; }

  void Start() override { Reset(); }

 private:
  Routine KickBall();

  const TimedTapModel* currentTimedTapModel = nullptr;
  std::string kickLine;
  ETapColor currentTappedColor = ETapColor::RED;
  bool tapped = false;
  bool tappedEarly = false;
};

}  // namespace Code::Game::TimedTap
