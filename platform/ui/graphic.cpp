#include "platform/ui/graphic.h"

// The first enabled graphic on a node is the one it draws.
void Graphic::CollectInto(UINodeParts& parts) {
  if (!parts.Visual && IsEnabled()) parts.Visual = this;
}
