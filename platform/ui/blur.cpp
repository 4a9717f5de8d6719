/*
 * Offers this blur to its node while enabled, unless one was already collected.
 */
#include "platform/ui/blur.h"

void BlurEffect::CollectInto(UINodeParts& parts) {
  if (!parts.Blur && IsEnabled()) parts.Blur = this;
}
