/*
 * Each setter drops a write that repeats the stored value, so a settled fade can keep calling
 * SetAlpha without marking its node.
 */
#include "platform/ui/canvas_group.h"

void CanvasGroup::SetAlpha(float a) {
  if (a == alpha) return;
  alpha = a;
  Changed();
}

void CanvasGroup::SetInteractable(bool value) {
  if (value == interactable) return;
  interactable = value;
  Changed();
}

void CanvasGroup::SetBlocksRaycasts(bool value) {
  if (value == blocksRaycasts) return;
  blocksRaycasts = value;
  Changed();
}

void CanvasGroup::Changed() {
  // Without a node the new value is still kept.
  if (RectTransform* node = NodeOf(*this)) node->MarkChanged();
}

void CanvasGroup::CollectInto(UINodeParts& parts) {
  if (!parts.Group && IsEnabled()) parts.Group = this;
}
