// The timed tap's data: the zone colours under the arrow, the kick qualities, and one tap model per
// colour (its kick quality, the coach's reaction, the popup's words, the camera's follow damping).
// Tap models are content (content/tap_models.json), owned by the TimedTapController.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AnimationController;

namespace Code::Game::TimedTap {

enum class ETapColor : std::int32_t { RED = 0, YELLOW = 1, ORANGE = 2, ORANGEYELLOW = 3 };

/// Kick quality, best first.
enum class ETapTiming : std::int32_t { PERFECT = 0, WELLDONE = 1, OKAY = 2, BAD = 3 };

struct TimedTapModel {
  ETapColor Color = ETapColor::RED;
  ETapTiming Timing = ETapTiming::BAD;
  float Multiplier = 1;  // carried with the model; nothing reads it
  std::vector<std::string> Words;
  /// Lines that say on which side a miss fell (the arrow had not yet reached red, or had passed
  /// it); empty for the zones that hit.
  std::vector<std::string> EarlyWords, LateWords;
  float StartCameraZDamping = 0;  // follow damping along the road at the kick
  float ZDampTime = 0;            // seconds that damping is held before it eases to zero

  /// Sets the reaction trigger of this model's timing on every coach animation controller.
  void PlayCoachAnimation(const std::vector<AnimationController*>& coachAnimators) const;
  /// One line of Words, drawn uniformly from the whole list ("" when there are none).
  std::string GetRandomLine() const;
  /// The popup's line for a tap that came `early` (or late): a line of that side's words where
  /// the model has them, else GetRandomLine().
  std::string GetLineFor(bool early) const;
};

/// One coloured zone of the tap bar: a trigger volume tagged `Tag` spanning [From, To] along the
/// bar (units of the arrow's sweep).
struct TapZone {
  ETapColor Color = ETapColor::RED;
  std::string Tag;
  float From = 0, To = 0;
};

/// The coach reaction trigger of a timing; nullptr outside the enumeration.
const char* CoachTriggerFor(ETapTiming timing);

}  // namespace Code::Game::TimedTap
