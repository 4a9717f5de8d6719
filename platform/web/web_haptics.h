// The browser's haptics: the heavy pulse as one short vibration through navigator.vibrate where
// the browser has it (Android's browsers; iOS Safari has none, and the pulse is then nothing).
// The web application hands one to the game world; Haptics calls it only while the player's
// haptics switch is on.
#pragma once

#include "platform/haptics.h"

class WebHapticsDevice : public HapticsDevice {
 public:
  /// How long the heavy pulse runs: short and strong, as a phone's own impact feedback.
  static constexpr int PulseMilliseconds = 35;

  std::string_view Name() const override { return "web"; }
  void HeavyImpact() override;
};
