/*
 * Turns a tap's timing into the coach's reaction and picks the popup's line at random. The lookups
 * fall back step by step: a side without words uses the general list, and an empty general list
 * gives an empty string.
 */
#include "kick/tap_model.h"

#include "platform/animation.h"
#include "platform/numbers.h"

namespace Code::Game::TimedTap {

const char* CoachTriggerFor(ETapTiming timing) {
  switch (timing) {
    case ETapTiming::PERFECT:
      return "Strong";
    case ETapTiming::WELLDONE:
      return "ThumbsUp";
    case ETapTiming::OKAY:
      return "Waving";
    case ETapTiming::BAD:
      return "ThumbsDown";
  }
  return nullptr;
}

// A timing outside the enumeration has no trigger and leaves the animators untouched; null entries
// are skipped.
void TimedTapModel::PlayCoachAnimation(
    const std::vector<AnimationController*>& coachAnimators) const {
  const char* trigger = CoachTriggerFor(Timing);
  if (!trigger) return;
  for (AnimationController* animator : coachAnimators)
    if (animator) animator->SetTrigger(trigger);
}

std::string TimedTapModel::GetRandomLine() const {
  // The whole list is drawn from, so the last line can appear too.
  if (Words.empty()) return "";
  return Words[Random::Range(0, static_cast<int>(Words.size()))];
}

std::string TimedTapModel::GetLineFor(bool early) const {
  const std::vector<std::string>& side = early ? EarlyWords : LateWords;
  // Keeps the draw below from indexing an empty list.
  if (side.empty()) return GetRandomLine();
  return side[Random::Range(0, static_cast<int>(side.size()))];
}

}  // namespace Code::Game::TimedTap
