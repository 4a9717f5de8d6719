// The canvas and what governs a UI subtree: Canvas (root of a screen-overlay tree, its sort order),
// CanvasScaler (reference resolution and width/height match), CanvasGroup (alpha, interactable,
// raycast blocking, multiplied down the tree) and GraphicRaycaster (pointer events on or off for
// everything under it). Components on scene objects; the UI system reads them in frame steps 1
// and 7.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/rect_transform.h"

/// Root of a UI tree drawn over the 3D scene. Its RectTransform covers the screen: canvas units are
/// screen pixels divided by ScaleFactor. A Canvas below another canvas's nodes is a plain node.
class Canvas : public Behaviour, public UIPart {
 public:
  /// Canvases draw in increasing order (higher on top); equal orders in the order they came up.
  int SortOrder = 0;

  /// Screen pixels per canvas unit, and the canvas size in canvas units, as of the last layout.
  float ScaleFactor() const { return scaleFactor; }
  Vector2 Size() const { return size; }

  /// A root object with RectTransform, Canvas, CanvasScaler (1080 x 1920 reference, the given
  /// match weight) and GraphicRaycaster.
  static Canvas& Create(Scene& scene, std::string name, int sortOrder = 0,
                        float matchWidthOrHeight = 0);

  /// Sizes the root rectangle for a screen of `width` x `height` pixels and places it there (the
  /// UI system does it for every canvas in each layout pass).
  void ApplyScreen(int width, int height, const CanvasScaler* scaler);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void CollectInto(UINodeParts& parts) override {
    if (!parts.CanvasRoot && IsEnabled()) parts.CanvasRoot = this;
  }

 private:
  /// ApplyScreen for the registry's screen (1080 x 1920 before there is one).
  void PlaceForCurrentScreen();
  float scaleFactor = 1;
  Vector2 size{1080, 1920};
};

/// Scales a canvas so a layout made for ReferenceResolution fits other screens:
/// scale = 2^lerp(log2(w / refW), log2(h / refH), MatchWidthOrHeight).
class CanvasScaler : public Behaviour, public UIPart {
 public:
  Vector2 ReferenceResolution{1080, 1920};  // pixels
  float MatchWidthOrHeight = 0;             // 0 keeps the width, 1 keeps the height

  /// Screen pixels per canvas unit on a screen of `screen` pixels.
  float ScaleFor(Vector2 screen) const;

  void CollectInto(UINodeParts& parts) override {
    if (!parts.Scaler && IsEnabled()) parts.Scaler = this;
  }
};

/// Fades and gates a subtree. Nested groups multiply their alpha and AND their flags.
class CanvasGroup : public Behaviour, public UIPart {
 public:
  float Alpha = 1;             // 0..1; a subtree at 0 is not drawn
  bool Interactable = true;    // false: its buttons, fields and scroll views ignore the pointer
  bool BlocksRaycasts = true;  // false: the pointer passes through to whatever lies beneath

  void CollectInto(UINodeParts& parts) override {
    if (!parts.Group && IsEnabled()) parts.Group = this;
  }
};

/// Lets the pointer reach the widgets under it; the nearest one above a widget decides. Disabled:
/// nothing under it receives pointer events. One per screen panel (and usually one on the canvas).
class GraphicRaycaster : public Behaviour, public UIPart {
 public:
  void CollectInto(UINodeParts& parts) override {
    if (!parts.Raycaster) parts.Raycaster = this;
  }
};
