// Canvas: the root of a screen-overlay UI tree and its sort order. Its rectangle covers the screen
// (or its safe area, away from notches), scaled by the node's CanvasScaler; it joins the scene's
// CanvasRegistry while it is enabled, and the UI system lays out, routes and draws the canvases
// there (frame steps 1 and 7).
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/screen_insets.h"
#include "platform/ui/rect_transform.h"

class CanvasScaler;

/// Root of a UI tree drawn over the 3D scene. Its RectTransform covers the screen: canvas units are
/// screen pixels divided by ScaleFactor. A Canvas below another canvas's nodes is a plain node.
class Canvas : public Behaviour, public UIPart {
 public:
  /// Canvases draw in increasing order (higher on top); equal orders in the order they came up.
  int SortOrder = 0;

  /// Screen pixels per canvas unit, and the canvas size in canvas units, as of the last layout.
  float ScaleFactor() const { return scaleFactor; }
  Vector2 Size() const { return size; }
  /// The root rectangle's centre on the screen (pixels, from the bottom left).
  Vector2 Centre() const { return centre; }

  /// A root object with RectTransform, Canvas, CanvasScaler (1080 x 1920 reference, the given
  /// match weight) and GraphicRaycaster.
  static Canvas& Create(Scene& scene, std::string name, int sortOrder = 0,
                        float matchWidthOrHeight = 0);

  /// Sizes the root rectangle for a screen of `width` x `height` pixels, inside `safeArea` when
  /// its scaler keeps to it, and places it there (the UI system does it for every canvas in each
  /// layout pass).
  void ApplyScreen(int width, int height, const CanvasScaler* scaler,
                   const ScreenInsets& safeArea = {});

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void CollectInto(UINodeParts& parts) override;

 private:
  /// ApplyScreen for the registry's screen (1080 x 1920 before there is one).
  void PlaceForCurrentScreen();
  float scaleFactor = 1;
  Vector2 size{1080, 1920};
  Vector2 centre{540, 960};
};
