// CanvasGroup: fades and gates a UI subtree (alpha, interactable, raycast blocking); nested groups
// multiply their alpha and AND their flags. A component on a UI node; the UI system reads it while
// it routes the pointer (frame step 1) and builds the draw list (step 7). Screens fade through it.
// Each setter marks the subtree to be placed and drawn again.
#pragma once

#include "platform/component.h"
#include "platform/ui/rect_transform.h"

class CanvasGroup : public Behaviour, public UIPart {
 public:
  /// 0..1; a subtree at 0 is not drawn.
  float Alpha() const { return alpha; }
  void SetAlpha(float a);
  /// False: its buttons, fields and scroll views ignore the pointer.
  bool IsInteractable() const { return interactable; }
  void SetInteractable(bool value);
  /// False: the pointer passes through to whatever lies beneath.
  bool BlocksRaycasts() const { return blocksRaycasts; }
  void SetBlocksRaycasts(bool value);

  void CollectInto(UINodeParts& parts) override;

 private:
  void Changed();
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
