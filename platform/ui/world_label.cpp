/*
 * Records the label in its node's parts, keeping one already there.
 */
#include "platform/ui/world_label.h"

void WorldLabel::CollectInto(UINodeParts& parts) {
  Text::CollectInto(parts);
  if (!parts.Label && IsEnabled()) parts.Label = this;
}
