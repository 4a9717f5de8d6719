/*
 * Compares the public fit modes with private copies from the previous call, because writing those
 * fields directly notifies nobody.
 */
#include "platform/ui/content_size_fitter.h"

bool ContentSizeFitter::SettingsChanged() {
  const bool changed = seenHorizontal != HorizontalFit || seenVertical != VerticalFit;
  seenHorizontal = HorizontalFit;
  seenVertical = VerticalFit;
  const bool first = !looked;
  looked = true;
  return changed && !first;  // the first look only learns them
}

void ContentSizeFitter::CollectInto(UINodeParts& parts) {
  if (!parts.Fitter && IsEnabled()) parts.Fitter = this;
}
