// RectTransform: the rectangle of a UI node (anchors, pivot, anchored position, size) under its
// parent's rectangle, in canvas units (reference pixels). Every UI node is a scene object carrying
// one; parents and draw order are the GameObject hierarchy (later children draw on top). The UI
// system places the nodes that changed in frame step 7; the queries here compute from the anchors
// at once. It watches its own transform and keeps the node's cache (platform/ui/node_cache.h):
// every setter here, a move, scale or turn of the transform, a change of the children, of the
// components or of activation marks what must be placed or gathered again.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/transform.h"
#include "platform/ui/draw.h"
#include "platform/ui/node_cache.h"

class Scene;

/// Nine positions in a rectangle: text alignment and a layout's child alignment.
enum class ETextAnchor {
  UPPER_LEFT,
  UPPER_CENTER,
  UPPER_RIGHT,
  MIDDLE_LEFT,
  MIDDLE_CENTER,
  MIDDLE_RIGHT,
  LOWER_LEFT,
  LOWER_CENTER,
  LOWER_RIGHT
};
/// 0 left, 0.5 centre, 1 right.
inline float AnchorX(ETextAnchor a) { return static_cast<int>(a) % 3 * 0.5f; }
/// 0 bottom, 0.5 middle, 1 top.
inline float AnchorY(ETextAnchor a) { return 1.0f - static_cast<int>(a) / 3 * 0.5f; }

/// Implemented by every UI component so a node's parts are found in one pass.
class UIPart {
 public:
  virtual ~UIPart() = default;
  virtual void CollectInto(UINodeParts& parts) = 0;
};

class RectTransform : public Component, public UIPart, public TransformWatcher {
 public:
  ~RectTransform() override;

  /// Anchors: fractions of the parent's rectangle (0,0 bottom left .. 1,1 top right).
  Vector2 AnchorMin() const { return anchorMin; }
  Vector2 AnchorMax() const { return anchorMax; }
  void SetAnchorMin(Vector2 min) { SetAnchors(min, anchorMax); }
  void SetAnchorMax(Vector2 max) { SetAnchors(anchorMin, max); }
  void SetAnchors(Vector2 min, Vector2 max);
  /// The point the node is placed, scaled and rotated about, as a fraction of its own rectangle.
  Vector2 Pivot() const { return pivot; }
  void SetPivot(Vector2 p);
  /// Size minus the anchors' span (canvas units): the plain size when both anchors coincide.
  Vector2 SizeDelta() const { return sizeDelta; }
  void SetSizeDelta(Vector2 size);
  /// Laid out, drawn and hit over the whole screen, whatever its anchors say: a backdrop that dims
  /// what lies behind a popup reaches into the notch and past the home indicator, where the
  /// canvas's safe area stops (its children are laid out in that rectangle too).
  bool CoversWholeScreen() const { return coversWholeScreen; }
  void SetCoversWholeScreen(bool covers);

  /// The pivot's offset from the anchor reference point (canvas units). Moving the transform's
  /// local or world position (a tween, say) moves this too.
  Vector2 AnchoredPosition() const;
  void SetAnchoredPosition(Vector2 position);
  void SetAnchoredPositionX(float x) { SetAnchoredPosition({x, AnchoredPosition().y}); }
  void SetAnchoredPositionY(float y) { SetAnchoredPosition({AnchoredPosition().x, y}); }

  /// The rectangle in the node's own space, relative to its pivot (canvas units).
  UIRect Rect() const;
  Vector2 Size() const {
    const UIRect r = Rect();
    return {r.Width, r.Height};
  }
  /// Sets SizeDelta so that the rectangle gets `size` under the parent's current rectangle.
  void SetSize(Vector2 size);
  void SetSizeWithCurrentAnchors(bool horizontal, float size);
  /// Anchors at the parent's corners with these margins (canvas units): fills the parent.
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  /// Corners in screen pixels (origin bottom left): bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 corners[4]) const;
  /// The screen-pixel box around the world corners.
  UIRect ScreenRect() const;
  /// Node space to screen pixels and back (false when the node is scaled to nothing).
  Matrix4 WorldMatrix() const;
  bool ScreenToLocal(Vector2 screen, Vector2& local) const;

  /// The parent's RectTransform, or nullptr at a canvas root (or outside any UI tree).
  RectTransform* ParentRect() const;

  /// The node's size or its content's preferred size may have changed (a text's words, say): the
  /// node is placed again, and so is every layout group above it that arranges it (up through
  /// the fitted ones).
  void MarkLayoutChanged();
  /// The node's drawing or placement changed in a way the cache cannot see (the UI system's own
  /// components call this; game code uses the setters).
  void MarkChanged() { MarkPlacement(false); }

  void CollectInto(UINodeParts& parts) override;

  void OnTransformChanged() override;
  void OnHierarchyChanged() override;
  void OnChildrenChanged() override;
  void OnComponentsChanged(bool removed) override;

 protected:
  void OnAttach() override;

 private:
  friend class UISystem;
  friend class LayoutRebuilder;
  friend class Canvas;

  /// The anchor reference point in the parent's space for a parent rectangle `parent`.
  Vector2 AnchorReference(const UIRect& parent) const;
  UIRect RectIn(const UIRect& parent) const;
  /// Takes a move of the transform's local position made since the last placement.
  void AdoptTransformMove(Vector2 anchorReference);
  /// Places the node under a parent rectangle: local position = anchor reference + anchored
  /// position. Returns the node's own rectangle.
  UIRect Place(const UIRect& parent);
  void PlaceAt(const UIRect& parent, Vector2 anchoredPosition);
  /// The node's parts, gathered again if a component changed since.
  const UINodeParts& Parts();

  /// Marks the node to be placed again (and its subtree); `always` also tells the parents when
  /// the node was marked already (after a change of the hierarchy its flags may be old).
  void MarkPlacement(bool always);
  /// Marks the node moved: placed again, and put back by the layout group arranging it.
  void MarkMoved();
  /// Marks the UI system's lists to be gathered again; `freed`: before any other use of them (a
  /// node or component they may name is gone).
  void MarkLists(bool freed = false);
  /// Sets ChildDirty up the parents.
  void TellParents();

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};
  bool coversWholeScreen = false;
  Vector2 anchoredPosition;
  Vector2 writtenLocal;   // the local x, y last written to the transform
  Vector2 lastReference;  // the anchor reference of that write
  bool quiet = false;     // the node is writing its own transform: no marks
  UINodeCache cache;
};

/// The RectTransform that keeps the cache of `component`'s node; nullptr when its object has none.
RectTransform* NodeOf(const Component& component);
inline RectTransform* NodeOf(const Transform& transform) {
  // RectTransform is the only kind of TransformWatcher.
  return static_cast<RectTransform*>(transform.Watcher());
}

/// Makes a scene object with a RectTransform under `parent` (nullptr: a scene root).
RectTransform& CreateUIObject(Scene& scene, std::string name, RectTransform* parent);
