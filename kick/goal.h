// A goal on the road: a trigger volume on the "Goal" layer that ends the shot, and the special
// coin it may carry (its glowing effect shows only while it does).
#pragma once

#include "platform/component.h"

class ParticleEffect;

namespace Code::Game {

class Goal : public Behaviour {
 public:
  ParticleEffect* particles = nullptr;  // the special-coin effect

  bool HasSpecialCurrecny() const { return hasSpecialCurrency; }
  /// Gives or takes the special coin: shows and plays, or stops, clears and hides the effect.
  void SetHasSpecialCurrency(bool value);
  /// At start-up the effect is stopped and hidden, the coin flag left as it is.
  void Start() override;

 private:
  bool hasSpecialCurrency = false;
};

}  // namespace Code::Game
