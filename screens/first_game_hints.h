// The first game's hints on the loop screens: a pointing hand with "Tap when the arrow is on red"
// over the tap area (in place of TAP TO KICK), and "Drag to steer into a goal: x2 and gems" with a
// hand sweeping across during a flight. A view: the game controller says which to show, from the
// profile's remembered hints and what the shot reports.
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

  void ShowTapHint(bool show);
  void ShowSteerHint(bool show);
};

}  // namespace Code::Game::UI
