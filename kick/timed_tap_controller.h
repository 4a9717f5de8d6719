// The timed tap: an arrow sweeps over coloured zones; the tap picks the kick's quality.
#pragma once

#include "core/singleton.h"

namespace Code::Game::TimedTap {

class TimedTapController : public Util::Singleton<TimedTapController> {
 public:
  /// Ready for the next tap: the arrow moves again.
  void Reset() { shouldMove = true; }
  bool shouldMove = true;
};

}  // namespace Code::Game::TimedTap
