// CanvasGroup: fades and gates a UI subtree (alpha, interactable, raycast blocking); nested groups
// multiply their alpha and AND their flags. A component on a UI node; the UI system reads it while
// it routes the pointer (frame step 1) and builds the draw list (step 7). Screens fade through it.
#pragma once

#include "platform/component.h"
#include "platform/ui/rect_transform.h"

class CanvasGroup : public Behaviour, public UIPart {
 public:
  float Alpha = 1;             // 0..1; a subtree at 0 is not drawn
  bool Interactable = true;    // false: its buttons, fields and scroll views ignore the pointer
  bool BlocksRaycasts = true;  // false: the pointer passes through to whatever lies beneath

  void CollectInto(UINodeParts& parts) override;
};
