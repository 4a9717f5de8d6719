// The one finger on a touch screen: the first touch that lands is the finger until it ends or is
// cancelled; every other touch meanwhile is ignored, so two fingers never press twice or steer
// with both. The mouse is one more pointer with its own id. Owned by the web canvas, fed from the
// browser's events between frames and read back as pointer changes for the Input.
#pragma once

#include <optional>

#include "platform/math.h"

class OneFinger {
 public:
  /// The browser's touch identifiers are small non-negative numbers; the mouse never clashes.
  static constexpr long MouseId = -1;

  /// A pointer went down; true when it became the finger (no other was down).
  bool Start(long id, Vector2 pixels) {
    if (finger) return false;
    finger = id;
    position = pixels;
    return true;
  }
  /// A pointer moved; true when it is the finger.
  bool Move(long id, Vector2 pixels) {
    if (finger != id) return false;
    position = pixels;
    return true;
  }
  /// A pointer came up or was cancelled; true when that released the finger.
  bool End(long id, Vector2 pixels) {
    if (finger != id) return false;
    finger.reset();
    position = pixels;
    return true;
  }
  /// Everything lifts (the page was hidden or lost focus mid-touch); true when a finger was down.
  bool ReleaseAll() {
    const bool wasDown = finger.has_value();
    finger.reset();
    return wasDown;
  }

  bool Held() const { return finger.has_value(); }
  Vector2 Position() const { return position; }

 private:
  std::optional<long> finger;
  Vector2 position;
};
