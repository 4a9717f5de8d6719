/*
 * Offers this fitter to its node while enabled; the first one collected stays.
 */
#include "platform/ui/content_size_fitter.h"

void ContentSizeFitter::CollectInto(UINodeParts& parts) {
  if (!parts.Fitter && IsEnabled()) parts.Fitter = this;
}
