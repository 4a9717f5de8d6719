/*
 * Detects direct writes to the public layout fields by comparing a snapshot of them with the
 * previous one.
 */
#include "platform/ui/horizontal_layout_group.h"

bool HorizontalLayoutGroup::SettingsChanged() {
  // The values follow the declaration order of Settings; keep both in step.
  const bool changed = KeepChanged(seen, {Spacing, Padding.Left, Padding.Right, Padding.Top,
                                          Padding.Bottom, ChildAlignment, ChildControlHeight});
  const bool first = !looked;
  looked = true;
  return changed && !first;  // the first look only learns them
}

void HorizontalLayoutGroup::CollectInto(UINodeParts& parts) {
  if (!parts.Layout && IsEnabled()) parts.Layout = this;
}
