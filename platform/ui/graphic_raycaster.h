// GraphicRaycaster: lets the pointer reach the widgets under it; the nearest one above a widget
// decides, and a disabled one keeps every pointer event from its subtree. One per screen panel
// (and usually one on the canvas); the UI system reads it while it routes the pointer (frame
// step 1).
#pragma once

#include "platform/component.h"
#include "platform/ui/rect_transform.h"

class GraphicRaycaster : public Behaviour, public UIPart {
 public:
  void CollectInto(UINodeParts& parts) override;
};
