// Layout: HorizontalLayoutGroup places its children left to right; ContentSizeFitter sizes a node
// to its preferred size (a text's width, a row of items); LayoutRebuilder applies both at once to
// a subtree. The UI system applies them every frame before placing nodes (frame steps 1 and 7);
// call ForceRebuildLayoutImmediate after changing a text when its new size is needed at once.
#pragma once

#include "platform/component.h"
#include "platform/ui/rect_transform.h"

struct UIPadding {
  float Left = 0, Right = 0, Top = 0, Bottom = 0;  // canvas units
};

/// Inactive children take no room.
class HorizontalLayoutGroup : public Behaviour, public UIPart {
 public:
  float Spacing = 0;  // canvas units between children
  UIPadding Padding;
  /// Where the row sits when it is narrower than the node, and where children of different heights
  /// line up.
  ETextAnchor ChildAlignment = ETextAnchor::MIDDLE_LEFT;
  /// Stretch each child to the node's inner height.
  bool ChildControlHeight = false;
  void CollectInto(UINodeParts& parts) override {
    if (!parts.Layout && IsEnabled()) parts.Layout = this;
  }
};

enum class EFitMode { UNCONSTRAINED, PREFERRED_SIZE };

class ContentSizeFitter : public Behaviour, public UIPart {
 public:
  EFitMode HorizontalFit = EFitMode::PREFERRED_SIZE;
  EFitMode VerticalFit = EFitMode::UNCONSTRAINED;
  void CollectInto(UINodeParts& parts) override {
    if (!parts.Fitter && IsEnabled()) parts.Fitter = this;
  }
};

class LayoutRebuilder {
 public:
  /// Applies the fitters and layout groups of `rect` and everything under it now.
  static void ForceRebuildLayoutImmediate(RectTransform& rect);
  /// Preferred size of a node (canvas units): a layout group's padding, children and spacing; a
  /// text's measured size; otherwise its current size.
  static float PreferredWidth(RectTransform& rect);
  static float PreferredHeight(RectTransform& rect);

 private:
  friend class UISystem;
  /// Sizes `node` by its fitter (under a parent rectangle `parent`).
  static void ApplyFitter(RectTransform& node, const UINodeParts& parts, const UIRect& parent);
  /// Places the children of a layout group whose own rectangle is `rect`.
  static void ArrangeChildren(RectTransform& node, const HorizontalLayoutGroup& layout,
                              const UIRect& rect);
  static float ChildWidth(RectTransform& child, const UINodeParts& parts, float ownerWidth);
  static float ChildHeight(RectTransform& child, const UINodeParts& parts, float ownerHeight);
  static float PreferredWidthOf(RectTransform& node, const UINodeParts& parts, float currentWidth);
  static float PreferredHeightOf(RectTransform& node, const UINodeParts& parts,
                                 float currentHeight);
  static void Rebuild(RectTransform& node, const UIRect& parent);
};
