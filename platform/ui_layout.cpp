/*
 * Sizes and places UI nodes from the top down. Rebuild fits a node to its content, works out its
 * rectangle, arranges its children in a row and then descends with that rectangle as the parent.
 * The preferred sizes are measured the other way, from the children up, and change nothing.
 * Parents must come first, because a child's rectangle depends on what its parent has just given
 * it.
 */
#include "platform/ui_layout.h"

#include <algorithm>

#include "platform/game_object.h"
#include "platform/ui_text.h"

namespace {
bool TakesPart(const Transform& child) {
  // Skipping objects queued for destruction lets the row close up before they are gone.
  const GameObject& object = child.gameObject();
  return object.ActiveSelf() && !object.IsDestroyQueued();
}
}  // namespace

float LayoutRebuilder::ChildWidth(RectTransform& child, const UINodeParts& parts) {
  // The child's own fitter has not run yet when its parent measures it, so its current rectangle
  // may be out of date.
  if (parts.Fitter && parts.Fitter->HorizontalFit == EFitMode::PREFERRED_SIZE) return PreferredWidth(child);
  return child.Rect().Width;
}

float LayoutRebuilder::ChildHeight(RectTransform& child, const UINodeParts& parts) {
  if (parts.Fitter && parts.Fitter->VerticalFit == EFitMode::PREFERRED_SIZE) return PreferredHeight(child);
  return child.Rect().Height;
}

float LayoutRebuilder::PreferredWidth(RectTransform& rect) {
  const UINodeParts parts = UINodeParts::Of(rect.gameObject());
  if (parts.Layout) {
    float total = parts.Layout->Padding.Left + parts.Layout->Padding.Right;
    int count = 0;
    for (Transform* child : rect.transform().Children()) {
      if (!TakesPart(*child)) continue;
      const UINodeParts childParts = UINodeParts::Of(child->gameObject());
      if (!childParts.Rect) continue;
      total += ChildWidth(*childParts.Rect, childParts);
      ++count;
    }
    // Spacing goes between children only: padding of 10 and 10, three children of 50 and spacing 5
    // make 180.
    return total + parts.Layout->Spacing * std::max(count - 1, 0);
  }
  if (auto* text = dynamic_cast<Text*>(parts.Visual)) return text->PreferredWidth();
  return rect.Rect().Width;
}

float LayoutRebuilder::PreferredHeight(RectTransform& rect) {
  const UINodeParts parts = UINodeParts::Of(rect.gameObject());
  if (parts.Layout) {
    float tallest = 0;
    for (Transform* child : rect.transform().Children()) {
      if (!TakesPart(*child)) continue;
      const UINodeParts childParts = UINodeParts::Of(child->gameObject());
      if (childParts.Rect) tallest = std::max(tallest, ChildHeight(*childParts.Rect, childParts));
    }
    return parts.Layout->Padding.Top + parts.Layout->Padding.Bottom + tallest;
  }
  if (auto* text = dynamic_cast<Text*>(parts.Visual)) return text->PreferredHeight();
  return rect.Rect().Height;
}

// Stretched anchors already give the node a share of its parent, so SizeDelta holds only the
// difference: a preferred width of 150 under a parent of 400 with anchors 0 to 1 gives -250. Width
// is set before height because wrapped text measures its height in the current rectangle.
void LayoutRebuilder::ApplyFitter(RectTransform& node, const UINodeParts& parts, const UIRect& parent) {
  const ContentSizeFitter& fitter = *parts.Fitter;
  if (fitter.HorizontalFit == EFitMode::PREFERRED_SIZE)
    node.SizeDelta.x = PreferredWidth(node) - parent.Width * (node.AnchorMax.x - node.AnchorMin.x);
  if (fitter.VerticalFit == EFitMode::PREFERRED_SIZE)
    node.SizeDelta.y = PreferredHeight(node) - parent.Height * (node.AnchorMax.y - node.AnchorMin.y);
}

void LayoutRebuilder::ArrangeChildren(RectTransform& node, const HorizontalLayoutGroup& layout, const UIRect& rect) {
  const UIPadding& pad = layout.Padding;
  const float innerWidth = rect.Width - pad.Left - pad.Right;
  const float innerHeight = rect.Height - pad.Top - pad.Bottom;
  const float ax = AnchorX(layout.ChildAlignment), ay = AnchorY(layout.ChildAlignment);

  // Widths first, for the row's total (a row narrower than the node sits by ChildAlignment).
  float total = 0;
  int count = 0;
  for (Transform* child : node.transform().Children()) {
    if (!TakesPart(*child)) continue;
    const UINodeParts parts = UINodeParts::Of(child->gameObject());
    if (!parts.Rect) continue;
    total += ChildWidth(*parts.Rect, parts);
    ++count;
  }
  total += layout.Spacing * std::max(count - 1, 0);

  // ChildAlignment shares out the free width only; a row too wide for the node starts at the left
  // padding and runs past the right.
  float x = rect.X + pad.Left + std::max(innerWidth - total, 0.0f) * ax;
  for (Transform* child : node.transform().Children()) {
    if (!TakesPart(*child)) continue;
    const UINodeParts parts = UINodeParts::Of(child->gameObject());
    if (!parts.Rect) continue;
    RectTransform& c = *parts.Rect;
    // Both sizes are read before the anchors change below, since the child's current rectangle can
    // depend on them.
    const float w = ChildWidth(c, parts);
    const float h = layout.ChildControlHeight ? innerHeight : ChildHeight(c, parts);
    // Anchored at the node's bottom-left corner, sized to the width the row gave it.
    c.AnchorMin = c.AnchorMax = {0, 0};
    c.SizeDelta = {w, h};
    // The pivot point, not the corner, is what gets placed. A child taller than the inner height
    // makes the free height negative and sticks out according to the alignment.
    const Vector2 pivot{x + c.Pivot.x * w, rect.Y + pad.Bottom + (innerHeight - h) * ay + c.Pivot.y * h};
    c.PlaceAt(rect, {pivot.x - rect.X, pivot.y - rect.Y});
    x += w + layout.Spacing;
  }
}

void LayoutRebuilder::Rebuild(RectTransform& node, const UIRect& parent) {
  const UINodeParts parts = UINodeParts::Of(node.gameObject());
  if (parts.Fitter) ApplyFitter(node, parts, parent);
  // Uses the parent rectangle from this pass; a root has none and keeps its own.
  const UIRect rect = node.ParentRect() ? node.RectIn(parent) : node.Rect();
  if (parts.Layout) ArrangeChildren(node, *parts.Layout, rect);
  for (Transform* child : node.transform().Children()) {
    if (!TakesPart(*child)) continue;
    if (RectTransform* c = child->gameObject().GetComponent<RectTransform>()) Rebuild(*c, rect);
  }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  // Ancestors are not laid out again: the parent's rectangle is taken as it stands.
  const RectTransform* parent = rect.ParentRect();
  Rebuild(rect, parent ? parent->Rect() : UIRect{});
}
