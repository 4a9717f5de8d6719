/*
 * Sizes UI nodes to their content and lays rows out, working down the tree from a node whose
 * parent rectangle is known. Rebuild fits a node first, then arranges its row, then goes into the
 * children with the rectangle that came out, so a child is measured against its owner's new size.
 * Measuring is mutually recursive: a fitted child asks for its preferred size, which for a row is
 * built from its own children. Nothing is stored here; results go into the nodes' anchors, sizes
 * and positions, and nodes that change are marked for the next placement pass.
 */
#include "platform/ui/layout_rebuilder.h"

#include <algorithm>

#include "platform/game_object.h"
#include "platform/ui/content_size_fitter.h"
#include "platform/ui/horizontal_layout_group.h"
#include "platform/ui/text.h"

namespace {
// An object queued for destruction is still among the children for a while; measuring and
// arranging both ask here, so a row's total matches what is placed in it.
bool TakesPart(const Transform& child) {
  const GameObject& object = child.gameObject();
  return object.ActiveSelf() && !object.IsDestroyQueued();
}
}  // namespace

// Sizes are worked out from the owner's size handed down, not asked of each node (which would walk
// up to the canvas every time).
float LayoutRebuilder::ChildWidth(RectTransform& child, const UINodeParts& parts,
                                  float ownerWidth) {
  // The part of the owner between the anchors, plus sizeDelta: an owner 400 wide with anchors 0.25
  // to 0.75 and a sizeDelta of 20 gives 400 * 0.5 + 20 = 220.
  const float current = ownerWidth * (child.anchorMax.x - child.anchorMin.x) + child.sizeDelta.x;
  if (parts.Fitter && parts.Fitter->HorizontalFit == EFitMode::PREFERRED_SIZE)
    return PreferredWidthOf(child, parts, current);
  return current;
}

float LayoutRebuilder::ChildHeight(RectTransform& child, const UINodeParts& parts,
                                   float ownerHeight) {
  const float current = ownerHeight * (child.anchorMax.y - child.anchorMin.y) + child.sizeDelta.y;
  if (parts.Fitter && parts.Fitter->VerticalFit == EFitMode::PREFERRED_SIZE)
    return PreferredHeightOf(child, parts, current);
  return current;
}

float LayoutRebuilder::PreferredWidthOf(RectTransform& node, const UINodeParts& parts,
                                        float currentWidth) {
  // A layout group wins over a text on the same node. Padding 10 + 10, children of 50 and 70 and
  // spacing 5 give 20 + 120 + 5 = 145.
  if (parts.Layout) {
    float total = parts.Layout->Padding.Left + parts.Layout->Padding.Right;
    int count = 0;
    for (Transform* child : node.transform().Children()) {
      RectTransform* c = NodeOf(*child);
      if (!c || !TakesPart(*child)) continue;
      // Children with spread anchors are measured against the width the node has now, not the one
      // being worked out.
      total += ChildWidth(*c, c->Parts(), currentWidth);
      ++count;
    }
    // The max keeps an empty row at its padding alone; without it, zero children would subtract
    // one spacing.
    return total + parts.Layout->Spacing * std::max(count - 1, 0);
  }
  if (parts.Words) return parts.Words->PreferredWidth();
  // With neither a row nor a text there is nothing to measure, so a fitter leaves such a node at
  // its size.
  return currentWidth;
}

float LayoutRebuilder::PreferredHeightOf(RectTransform& node, const UINodeParts& parts,
                                         float currentHeight) {
  if (parts.Layout) {
    // Children sit side by side, so only the tallest counts; with none, the height is the padding.
    float tallest = 0;
    for (Transform* child : node.transform().Children()) {
      RectTransform* c = NodeOf(*child);
      if (c && TakesPart(*child))
        tallest = std::max(tallest, ChildHeight(*c, c->Parts(), currentHeight));
    }
    return parts.Layout->Padding.Top + parts.Layout->Padding.Bottom + tallest;
  }
  if (parts.Words) return parts.Words->PreferredHeight();
  return currentHeight;
}

float LayoutRebuilder::PreferredWidth(RectTransform& rect) {
  return PreferredWidthOf(rect, rect.Parts(), rect.Rect().Width);
}

float LayoutRebuilder::PreferredHeight(RectTransform& rect) {
  return PreferredHeightOf(rect, rect.Parts(), rect.Rect().Height);
}

void LayoutRebuilder::ApplyFitter(RectTransform& node, const UINodeParts& parts,
                                  const UIRect& parent) {
  const ContentSizeFitter& fitter = *parts.Fitter;
  const UIRect current = node.RectIn(parent);
  Vector2 size = node.sizeDelta;
  // sizeDelta is what RectIn adds to the anchored part, so that part is taken off here: a
  // preferred width of 150 under a parent of 400 with anchors half a parent apart stores 150 - 200
  // = -50.
  if (fitter.HorizontalFit == EFitMode::PREFERRED_SIZE)
    size.x = PreferredWidthOf(node, parts, current.Width) -
             parent.Width * (node.anchorMax.x - node.anchorMin.x);
  if (fitter.VerticalFit == EFitMode::PREFERRED_SIZE)
    size.y = PreferredHeightOf(node, parts, current.Height) -
             parent.Height * (node.anchorMax.y - node.anchorMin.y);
  // A node already at its fitted size is left unmarked, so a settled layout causes no further
  // passes.
  if (size == node.sizeDelta) return;
  node.sizeDelta = size;
  node.MarkPlacement(false);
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
    RectTransform* c = NodeOf(*child);
    if (!c || !TakesPart(*child)) continue;
    total += ChildWidth(*c, c->Parts(), rect.Width);
    ++count;
  }
  total += layout.Spacing * std::max(count - 1, 0);

  // Only spare room is shared out: an inner width of 300 with a row of 200 and ax 0.5 starts 50
  // in. A row too wide starts at the left padding and runs over on the right.
  float x = rect.X + pad.Left + std::max(innerWidth - total, 0.0f) * ax;
  for (Transform* child : node.transform().Children()) {
    RectTransform* placed = NodeOf(*child);
    if (!placed || !TakesPart(*child)) continue;
    RectTransform& c = *placed;
    const UINodeParts& parts = c.Parts();
    // Same inputs as in the first loop, so the widths add up to the total used for the start.
    const float w = ChildWidth(c, parts, rect.Width);
    const float h = layout.ChildControlHeight ? innerHeight : ChildHeight(c, parts, rect.Height);
    // Anchored at the node's bottom-left corner, sized to the width the row gave it.
    const Vector2 pivot{x + c.pivot.x * w,
                        rect.Y + pad.Bottom + (innerHeight - h) * ay + c.pivot.y * h};
    // With both anchors on the bottom-left corner the anchor reference is (rect.X, rect.Y), so the
    // anchored position is the pivot's distance from there: a pivot at -70 in a node starting at
    // -100 gives 30.
    const Vector2 position{pivot.x - rect.X, pivot.y - rect.Y};
    const Vector2 corner{0, 0}, size{w, h};
    const Vector3 local = c.transform().LocalPosition();
    // The local position catches a transform moved directly, and lastReference a node whose own
    // rectangle shifted. Children that pass all the tests are not written or marked.
    const bool moved = !(c.anchorMin == corner && c.anchorMax == corner && c.sizeDelta == size &&
                         c.anchoredPosition == position && local.x == c.writtenLocal.x &&
                         local.y == c.writtenLocal.y && c.lastReference == c.AnchorReference(rect));
    if (moved) {
      // From here on the child's size is its sizeDelta alone, so the next measurement of an
      // unfitted child returns the size just given.
      c.anchorMin = c.anchorMax = corner;
      c.sizeDelta = size;
      // PlaceAt works out its reference from the anchors, so they must be set first. It writes the
      // transform quietly, which is why the mark follows.
      c.PlaceAt(rect, position);
      c.MarkPlacement(false);
    }
    x += w + layout.Spacing;
  }
}

void LayoutRebuilder::Rebuild(RectTransform& node, const UIRect& parent) {
  const UINodeParts& parts = node.Parts();
  if (parts.Fitter) ApplyFitter(node, parts, parent);
  // Read after the fitter, which may have changed sizeDelta. A root has no parent to be sized
  // against, so it uses its own Rect.
  const UIRect rect = node.ParentRect() ? node.RectIn(parent) : node.Rect();
  if (parts.Layout) ArrangeChildren(node, *parts.Layout, rect);
  for (Transform* child : node.transform().Children()) {
    // Leaving out a child leaves out its whole subtree.
    if (!TakesPart(*child)) continue;
    if (RectTransform* c = NodeOf(*child)) Rebuild(*c, rect);
  }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  const RectTransform* parent = rect.ParentRect();
  Rebuild(rect, parent ? parent->Rect() : UIRect{});
  rect.MarkLayoutChanged();  // its new size may move what arranges it
}
