// The timed tap: takes the one tap of a shot, picks the tap model of the zone under the arrow and
// runs the 2.4 s kick sequence that launches the ball. A singleton on its own object.
#pragma once

#include <vector>

#include "core/singleton.h"
#include "kick/tap_model.h"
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

  /// Ready to aim: clears the tap state and starts the arrow.
  void Reset();
  /// The tap; ignored while a tap or a kick is under way.
  void PerformTap();

  const TimedTapModel* CurrentModel() const { return currentTimedTapModel; }
  ETapColor CurrentTappedColor() const { return currentTappedColor; }
  /// The last tap came before the arrow reached the bar's centre (a miss then reads "too early");
  /// false when it came after (too late).
  bool TappedEarly() const { return tappedEarly; }

  void Start() override { Reset(); }

 private:
  Routine KickBall();

  const TimedTapModel* currentTimedTapModel = nullptr;
  ETapColor currentTappedColor = ETapColor::RED;
  bool tapped = false;
  bool tappedEarly = false;
};

}  // namespace Code::Game::TimedTap
