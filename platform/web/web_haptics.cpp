#include "platform/web/web_haptics.h"

#include <emscripten/emscripten.h>  // EM_JS: navigator.vibrate

// A browser without vibration, or one that refuses it (no gesture yet, a setting), gives no pulse.
// clang-format off
EM_JS(void, Vibrate, (int milliseconds), {
  try {
    if (typeof navigator !== "undefined" && navigator.vibrate) navigator.vibrate(milliseconds);
  } catch (error) {
  }
});
// clang-format on

void WebHapticsDevice::HeavyImpact() { Vibrate(PulseMilliseconds); }
