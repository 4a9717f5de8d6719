#include "platform/ui/graphic.h"

void Graphic::SetRaycastTarget(bool value) {
  if (value == raycastTarget) return;
  raycastTarget = value;
  if (RectTransform* node = NodeOf(*this)) node->MarkChanged();
}

// The first enabled graphic on a node is the one it draws.
void Graphic::CollectInto(UINodeParts& parts) {
  if (!parts.Visual && IsEnabled()) parts.Visual = this;
}
