// ContentSizeFitter: sizes a node to its preferred size along either axis (a text's measured
// width, a layout group's row). A component on a UI node; the UI system applies it whenever the
// node or its content changed (frame step 7), and LayoutRebuilder does it at once on request.
#pragma once

#include "platform/component.h"
#include "platform/ui/rect_transform.h"

enum class EFitMode { UNCONSTRAINED, PREFERRED_SIZE };

class ContentSizeFitter : public Behaviour, public UIPart {
 public:
  EFitMode HorizontalFit = EFitMode::PREFERRED_SIZE;
  EFitMode VerticalFit = EFitMode::UNCONSTRAINED;

  /// True when a setting differs from the last call's (the UI system asks once a frame).
  bool SettingsChanged();

  void CollectInto(UINodeParts& parts) override;

 private:
  EFitMode seenHorizontal = EFitMode::PREFERRED_SIZE, seenVertical = EFitMode::UNCONSTRAINED;
  bool looked = false;
};
