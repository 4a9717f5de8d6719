// The first game teaches itself: while a profile has not yet kicked, a pointing hand with "Tap when
// the arrow is on red" stands over the tap area (in place of TAP TO KICK); while it has not yet
// steered, the first flights show "Drag to steer into a goal: x2 and gems" with a hand sweeping
// across. Each hint goes for good once its action is done; the profile's settings remember it (the
// next save stores it). Display and that one flag each: a behaviour on the interface, checked each
// frame.
#pragma once

#include "platform/component.h"

class GameObject;
class Text;

namespace Code::Game::UI {

class FirstGameHints : public Behaviour {
 public:
  // --- scene data ---
  GameObject* tapHint = nullptr;    // on the main menu, over the tap area
  Text* tapPrompt = nullptr;        // TAP TO KICK: hidden while the tap hint shows
  GameObject* steerHint = nullptr;  // on the in-game bar

  /// How far from the middle (of 0..1 across the steering band) the finger must go to count as
  /// having steered.
  static constexpr float SteeredBy = 0.2f;

  void Update() override;
};

}  // namespace Code::Game::UI
