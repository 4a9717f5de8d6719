/*
 * Sizes UI nodes to their content and lays rows out, from a given node downwards. At each node
 * Rebuild applies the fitter, works out the rectangle, lets a layout group place the children, and
 * only then descends, so children see their owner's final size. Measuring is a separate recursion:
 * a preferred size asks the children for theirs and writes nothing. Results live in the nodes
 * themselves, as SizeDelta, anchors and anchored position.
 */
#include "platform/ui/layout_rebuilder.h"

#include <algorithm>

#include "platform/game_object.h"
#include "platform/ui/content_size_fitter.h"
#include "platform/ui/horizontal_layout_group.h"
#include "platform/ui/text.h"

namespace {
// An object queued for destruction can still be among the children; counting it would leave a gap
// in the row.
bool TakesPart(const Transform& child) {
  const GameObject& object = child.gameObject();
  return object.ActiveSelf() && !object.IsDestroyQueued();
}
}  // namespace

// Sizes are worked out from the owner's size handed down, not asked of each node (which would walk
// up to the canvas every time).
float LayoutRebuilder::ChildWidth(RectTransform& child, const UINodeParts& parts,
                                  float ownerWidth) {
  // The anchors span a share of the owner and SizeDelta is added to it: owner 200, anchors 0 to 1
  // and SizeDelta -20 give 180.
  const float current = ownerWidth * (child.AnchorMax.x - child.AnchorMin.x) + child.SizeDelta.x;
  if (parts.Fitter && parts.Fitter->HorizontalFit == EFitMode::PREFERRED_SIZE)
    return PreferredWidthOf(child, parts, current);
  return current;
}

float LayoutRebuilder::ChildHeight(RectTransform& child, const UINodeParts& parts,
                                   float ownerHeight) {
  const float current = ownerHeight * (child.AnchorMax.y - child.AnchorMin.y) + child.SizeDelta.y;
  if (parts.Fitter && parts.Fitter->VerticalFit == EFitMode::PREFERRED_SIZE)
    return PreferredHeightOf(child, parts, current);
  return current;
}

float LayoutRebuilder::PreferredWidthOf(RectTransform& node, const UINodeParts& parts,
                                        float currentWidth) {
  // A layout group takes precedence over a text on the same node. Padding 10 + 10, children of 50
  // and 70 and spacing 8 give 20 + 120 + 8 = 148.
  if (parts.Layout) {
    float total = parts.Layout->Padding.Left + parts.Layout->Padding.Right;
    int count = 0;
    for (Transform* child : node.transform().Children()) {
      if (!TakesPart(*child)) continue;
      const UINodeParts childParts = UINodeParts::Of(child->gameObject());
      if (!childParts.Rect) continue;
      total += ChildWidth(*childParts.Rect, childParts, currentWidth);
      ++count;
    }
    // The clamp keeps an empty row from subtracting one spacing.
    return total + parts.Layout->Spacing * std::max(count - 1, 0);
  }
  if (auto* text = dynamic_cast<Text*>(parts.Visual)) return text->PreferredWidth();
  return currentWidth;
}

float LayoutRebuilder::PreferredHeightOf(RectTransform& node, const UINodeParts& parts,
                                         float currentHeight) {
  if (parts.Layout) {
    // Children stand side by side, so only the tallest counts: heights 30 and 40 with padding 5 +
    // 5 give 50.
    float tallest = 0;
    for (Transform* child : node.transform().Children()) {
      if (!TakesPart(*child)) continue;
      const UINodeParts childParts = UINodeParts::Of(child->gameObject());
      if (childParts.Rect)
        tallest = std::max(tallest, ChildHeight(*childParts.Rect, childParts, currentHeight));
    }
    return parts.Layout->Padding.Top + parts.Layout->Padding.Bottom + tallest;
  }
  if (auto* text = dynamic_cast<Text*>(parts.Visual)) return text->PreferredHeight();
  return currentHeight;
}

float LayoutRebuilder::PreferredWidth(RectTransform& rect) {
  // Starts from the node's current width, which Rect works out by climbing to the root.
  return PreferredWidthOf(rect, UINodeParts::Of(rect.gameObject()), rect.Rect().Width);
}

float LayoutRebuilder::PreferredHeight(RectTransform& rect) {
  return PreferredHeightOf(rect, UINodeParts::Of(rect.gameObject()), rect.Rect().Height);
}

void LayoutRebuilder::ApplyFitter(RectTransform& node, const UINodeParts& parts,
                                  const UIRect& parent) {
  // The caller must have checked that the node has a fitter.
  const ContentSizeFitter& fitter = *parts.Fitter;
  const UIRect current = node.RectIn(parent);
  // SizeDelta holds only what the anchor span does not supply, so the span is taken off here and
  // RectIn adds it back. Preferred 120 under a parent 300 wide with anchors 0 to 0.5 stores 120 -
  // 150 = -30.
  if (fitter.HorizontalFit == EFitMode::PREFERRED_SIZE)
    node.SizeDelta.x = PreferredWidthOf(node, parts, current.Width) -
                       parent.Width * (node.AnchorMax.x - node.AnchorMin.x);
  if (fitter.VerticalFit == EFitMode::PREFERRED_SIZE)
    node.SizeDelta.y = PreferredHeightOf(node, parts, current.Height) -
                       parent.Height * (node.AnchorMax.y - node.AnchorMin.y);
}

void LayoutRebuilder::ArrangeChildren(RectTransform& node, const HorizontalLayoutGroup& layout,
                                      const UIRect& rect) {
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
    // Measured against the full width, padding included, as PreferredWidthOf does, so both agree
    // on the row's total.
    total += ChildWidth(*parts.Rect, parts, rect.Width);
    ++count;
  }
  total += layout.Spacing * std::max(count - 1, 0);

  // With 300 inside, a row of 148 and ax 0.5, the row starts 76 after the left padding. A row too
  // wide starts at the padding and runs over on the right.
  float x = rect.X + pad.Left + std::max(innerWidth - total, 0.0f) * ax;
  for (Transform* child : node.transform().Children()) {
    if (!TakesPart(*child)) continue;
    const UINodeParts parts = UINodeParts::Of(child->gameObject());
    if (!parts.Rect) continue;
    RectTransform& c = *parts.Rect;
    // Both sizes must be read before the anchors are collapsed below, because they depend on the
    // old anchor span.
    const float w = ChildWidth(c, parts, rect.Width);
    const float h = layout.ChildControlHeight ? innerHeight : ChildHeight(c, parts, rect.Height);
    // Anchored at the node's bottom-left corner, sized to the width the row gave it.
    c.AnchorMin = c.AnchorMax = {0, 0};
    c.SizeDelta = {w, h};
    // PlaceAt positions the pivot, not the edge, hence the share of w and h. A child taller than
    // the inner height is not clamped: 60 in 40 with ay 0.5 sticks out 10 at each end.
    const Vector2 pivot{x + c.Pivot.x * w,
                        rect.Y + pad.Bottom + (innerHeight - h) * ay + c.Pivot.y * h};
    // With both anchors at zero the reference point is the corner of rect, so the position is
    // given relative to that corner.
    c.PlaceAt(rect, {pivot.x - rect.X, pivot.y - rect.Y});
    x += w + layout.Spacing;
  }
}

void LayoutRebuilder::Rebuild(RectTransform& node, const UIRect& parent) {
  const UINodeParts parts = UINodeParts::Of(node.gameObject());
  // Must precede the rectangle below, which is computed from the SizeDelta written here.
  if (parts.Fitter) ApplyFitter(node, parts, parent);
  const UIRect rect = node.ParentRect() ? node.RectIn(parent) : node.Rect();
  if (parts.Layout) ArrangeChildren(node, *parts.Layout, rect);
  for (Transform* child : node.transform().Children()) {
    if (!TakesPart(*child)) continue;
    if (RectTransform* c = child->gameObject().GetComponent<RectTransform>()) Rebuild(*c, rect);
  }
}

// Ancestors are read but not rebuilt: one that is fitted to this node keeps its old size until it
// is rebuilt itself.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  const RectTransform* parent = rect.ParentRect();
  Rebuild(rect, parent ? parent->Rect() : UIRect{});
}
