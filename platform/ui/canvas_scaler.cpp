#include "platform/ui/canvas_scaler.h"

#include <cmath>

float CanvasScaler::ScaleFor(Vector2 screen) const {
  if (ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1;
  // Blend in log space so a match of 0.5 between a 2x wider and a 2x taller screen gives 1,
  // not 1.25.
  const float logWidth = std::log2(screen.x / ReferenceResolution.x);
  const float logHeight = std::log2(screen.y / ReferenceResolution.y);
  const float match = std::fmin(std::fmax(MatchWidthOrHeight, 0.0f), 1.0f);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

UIRect CanvasScaler::AreaFor(int width, int height, const ScreenInsets& insets) const {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (!KeepInSafeArea) return {0, 0, w, h};
  // Insets beyond reason (more than a third of a side) are taken as bad reports and ignored.
  const auto fits = [](float inset, float side) { return inset >= 0 && inset <= side / 3; };
  const float left = fits(insets.Left, w) ? insets.Left : 0;
  const float right = fits(insets.Right, w) ? insets.Right : 0;
  const float bottom = fits(insets.Bottom, h) ? insets.Bottom : 0;
  const float top = fits(insets.Top, h) ? insets.Top : 0;
  return {left, bottom, w - left - right, h - bottom - top};
}

void CanvasScaler::CollectInto(UINodeParts& parts) {
  if (!parts.Scaler && IsEnabled()) parts.Scaler = this;
}
