/*
 * Offers this layout group to its node while enabled; the first one collected stays.
 */
#include "platform/ui/horizontal_layout_group.h"

void HorizontalLayoutGroup::CollectInto(UINodeParts& parts) {
  if (!parts.Layout && IsEnabled()) parts.Layout = this;
}
