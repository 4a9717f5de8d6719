// The tap bar on the main menu: the coloured zones and the arrow, drawn where the physical arrow
// (the trigger-checked one below the road) stands, so the player sees which zone a tap would read.
#pragma once

#include <vector>

#include "kick/tap_model.h"
#include "platform/component.h"

class RectTransform;

namespace Code::Game::TimedTap {
class ArrowController;
}

namespace Code::Game::UI {

class TapBarView : public Behaviour {
 public:
  TimedTap::ArrowController* arrow = nullptr;
  std::vector<TimedTap::TapZone> zones;  // along the bar, in units of the arrow's sweep

  void Start() override;
  void LateUpdate() override;

 private:
  /// Canvas units per unit of the arrow's sweep.
  float Scale() const;
  RectTransform* pointer = nullptr;
  float halfSpan = 0.8f;
};

}  // namespace Code::Game::UI
