#include "platform/ui/graphic_raycaster.h"

// Taken whether enabled or not: the nearest raycaster decides, and a disabled one says no.
void GraphicRaycaster::CollectInto(UINodeParts& parts) {
  if (!parts.Raycaster) parts.Raycaster = this;
}
