// The arrow of the tap bar: sweeps left and right over the coloured zones on the global clock and
// remembers the colour of the zone it entered last (the zones are trigger volumes tagged by
// colour).
#pragma once

#include "kick/tap_model.h"
#include "platform/component.h"

namespace Code::Game::TimedTap {

class ArrowController : public Behaviour {
 public:
  static constexpr float SweepHalfWidth = 0.65f;  // units either side of the bar's centre

  ETapColor CurrentOverlappingColor() const { return currentOverlappingColor; }
  void StartMoving() { shouldMove = true; }
  void StopMoving() { shouldMove = false; }
  bool IsMoving() const { return shouldMove; }

  /// The arrow's x at scaled game time `t` (s): one sweep left-right-left takes 2 s.
  static float SweepX(double t);
  /// Whether the arrow at game time `t` is still on its way to the bar's centre (a tap then
  /// comes early) rather than past it (late).
  static bool BeforeCentre(double t);

  void Update() override;
  void OnTriggerEntry(const TriggerReport& report) override;

 private:
  ETapColor currentOverlappingColor = ETapColor::RED;
  bool shouldMove = false;
};

}  // namespace Code::Game::TimedTap
