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

void CanvasScaler::CollectInto(UINodeParts& parts) {
  if (!parts.Scaler && IsEnabled()) parts.Scaler = this;
}
