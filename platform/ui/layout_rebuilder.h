// LayoutRebuilder: applies the content-size fitters and horizontal layout groups of a subtree, and
// measures preferred sizes. The UI system runs it on the nodes it places again (frame step 7);
// call ForceRebuildLayoutImmediate after changing a text when its new size is needed at once.
// Stateless: every function works on the tree it is handed, and marks the nodes it resizes or
// moves so the next pass places them.
#pragma once

#include "platform/ui/rect_transform.h"

class HorizontalLayoutGroup;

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
