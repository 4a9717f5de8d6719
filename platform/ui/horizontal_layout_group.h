// HorizontalLayoutGroup: places a node's active children left to right, with spacing, padding and
// an alignment for a row narrower than the node (inactive children take no room). A component on
// a UI node; the UI system arranges it whenever the node or one of its children changed (frame
// step 7), and LayoutRebuilder does it at once on request.
#pragma once

#include "platform/component.h"
#include "platform/ui/rect_transform.h"

struct UIPadding {
  float Left = 0, Right = 0, Top = 0, Bottom = 0;  // canvas units
};

class HorizontalLayoutGroup : public Behaviour, public UIPart {
 public:
  float Spacing = 0;  // canvas units between children
  UIPadding Padding;
  /// Where the row sits when it is narrower than the node, and where children of different heights
  /// line up.
  ETextAnchor ChildAlignment = ETextAnchor::MIDDLE_LEFT;
  /// Stretch each child to the node's inner height.
  bool ChildControlHeight = false;

  /// True when a setting differs from the last call's (the UI system asks once a frame).
  bool SettingsChanged();

  void CollectInto(UINodeParts& parts) override;

 private:
  struct Settings {
    float Spacing = 0, Left = 0, Right = 0, Top = 0, Bottom = 0;
    ETextAnchor Alignment = ETextAnchor::MIDDLE_LEFT;
    bool ControlHeight = false;
    bool operator==(const Settings&) const = default;
  };
  Settings seen;
  bool looked = false;
};
