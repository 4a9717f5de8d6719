// CanvasScaler: how a canvas scales so a layout made for its reference resolution (1080 x 1920)
// fits other screens, keeping the width, the height or a blend of both, and whether it keeps out
// of the screen's notches and rounded corners (the safe area). A component on a canvas's root; the
// canvas reads it whenever it is placed for a screen (frame step 7, and when enabled).
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/screen_insets.h"
#include "platform/ui/rect_transform.h"

/// scale = 2^lerp(log2(w / refW), log2(h / refH), MatchWidthOrHeight).
class CanvasScaler : public Behaviour, public UIPart {
 public:
  Vector2 ReferenceResolution{1080, 1920};  // pixels
  float MatchWidthOrHeight = 0;             // 0 keeps the width, 1 keeps the height
  /// The canvas is laid out in the screen's safe area, scaled for its size, so that what stands at
  /// its edges stays clear of a notch or a home indicator; a node that CoversWholeScreen still
  /// reaches every edge.
  bool KeepInSafeArea = true;

  /// Screen pixels per canvas unit on a screen of `screen` pixels.
  float ScaleFor(Vector2 screen) const;
  /// The part of a `width` x `height` screen the canvas is laid out in (pixels, from the bottom
  /// left): the whole screen, or its safe area inside `insets` when kept to it.
  UIRect AreaFor(int width, int height, const ScreenInsets& insets) const;

  void CollectInto(UINodeParts& parts) override;
};
