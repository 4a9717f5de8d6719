/*
 * Offers this group to its node while enabled; the first one collected stays.
 */
#include "platform/ui/canvas_group.h"

void CanvasGroup::CollectInto(UINodeParts& parts) {
  if (!parts.Group && IsEnabled()) parts.Group = this;
}
