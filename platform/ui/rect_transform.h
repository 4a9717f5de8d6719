// RectTransform: the rectangle of a UI node (anchors, pivot, anchored position, size) under its
// parent's rectangle, in canvas units (reference pixels). Every UI node is a scene object carrying
// one; parents and draw order are the GameObject hierarchy (later children draw on top). The UI
// system places every node in frame steps 1 and 7; the queries here compute from the anchors at
// once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/draw.h"

class BlurEffect;
class Button;
class Canvas;
class CanvasGroup;
class CanvasScaler;
class ContentSizeFitter;
class GameObject;
class Graphic;
class GraphicRaycaster;
class HorizontalLayoutGroup;
class InputField;
class RectTransform;
class Scene;
class ScrollRect;
class WorldLabel;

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

/// The UI components of one node, the first of each kind, gathered with one cast per component.
/// Disabled behaviours are left out, except the raycaster: a disabled one blocks pointer events.
struct UINodeParts {
  RectTransform* Rect = nullptr;
  Canvas* CanvasRoot = nullptr;
  CanvasScaler* Scaler = nullptr;
  CanvasGroup* Group = nullptr;
  GraphicRaycaster* Raycaster = nullptr;
  Graphic* Visual = nullptr;
  Button* PressTarget = nullptr;
  InputField* Field = nullptr;
  ScrollRect* Scroll = nullptr;
  BlurEffect* Blur = nullptr;
  HorizontalLayoutGroup* Layout = nullptr;
  ContentSizeFitter* Fitter = nullptr;
  WorldLabel* Label = nullptr;

  static UINodeParts Of(const GameObject& object);
};

/// Implemented by every UI component so a node's parts are found in one pass.
class UIPart {
 public:
  virtual ~UIPart() = default;
  virtual void CollectInto(UINodeParts& parts) = 0;
};

class RectTransform : public Component, public UIPart {
 public:
  /// Anchors: fractions of the parent's rectangle (0,0 bottom left .. 1,1 top right).
  Vector2 AnchorMin{0.5f, 0.5f};
  Vector2 AnchorMax{0.5f, 0.5f};
  /// The point the node is placed, scaled and rotated about, as a fraction of its own rectangle.
  Vector2 Pivot{0.5f, 0.5f};
  /// Size minus the anchors' span (canvas units): the plain size when both anchors coincide.
  Vector2 SizeDelta{100, 100};
  /// Laid out, drawn and hit over the whole screen, whatever its anchors say: a backdrop that dims
  /// what lies behind a popup reaches into the notch and past the home indicator, where the
  /// canvas's safe area stops (its children are laid out in that rectangle too).
  bool CoversWholeScreen = false;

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
  void SetAnchors(Vector2 min, Vector2 max) {
    AnchorMin = min;
    AnchorMax = max;
  }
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

  void CollectInto(UINodeParts& parts) override;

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

  Vector2 anchoredPosition;
  Vector2 writtenLocal;   // the local x, y last written to the transform
  Vector2 lastReference;  // the anchor reference of that write
  // Filled by the UI system's pass (screen pixels); valid for the frame it was written in.
  Matrix4 passWorld;
  UIRect passRect;
  std::uint32_t passId = 0;
};

/// Makes a scene object with a RectTransform under `parent` (nullptr: a scene root).
RectTransform& CreateUIObject(Scene& scene, std::string name, RectTransform* parent);
