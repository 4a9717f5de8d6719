// How far in from each edge of the screen a notch, rounded corners or a home indicator reach: the
// screen's safe area, which the input carries and the canvases keep their buttons inside.
#pragma once

/// Pixels in from each edge (none on a desktop window).
struct ScreenInsets {
  float Left = 0, Bottom = 0, Right = 0, Top = 0;
  bool operator==(const ScreenInsets&) const = default;
};
