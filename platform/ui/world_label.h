// WorldLabel: a text label pinned to a point of the 3D world (distance markers on the road). Each
// frame the UI system projects the point through the main camera and puts the label's pivot
// there, so it always faces the viewer; it is hidden while the point is behind the camera.
// Lives under a canvas like any UI node; placed in frame steps 1 and 7.
#pragma once

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/ui/text.h"

class WorldLabel : public Text {
 public:
  WorldLabel() = default;
  explicit WorldLabel(std::string_view text, float fontSize = 48, Color c = Color::White())
      : Text(text, fontSize, c) {}

  /// The world point (units); with Follow set, Offset from that object's position instead.
  Vector3 WorldPosition;
  Handle<GameObject> Follow;
  Vector3 Offset;
  /// > 0: the label is drawn at full size at this distance (units) and shrinks farther away,
  /// down to MinScale; 0 keeps one size.
  float ReferenceDistance = 0;
  float MinScale = 0.35f;

  /// In front of the camera at the last placement.
  bool IsVisible() const { return visible; }
  /// The point projected at the last placement (screen pixels, origin bottom left).
  Vector2 ScreenPoint() const { return screenPoint; }

  void CollectInto(UINodeParts& parts) override;

 private:
  friend class UISystem;
  bool visible = true;
  Vector2 screenPoint;
  float distanceScale = 1;
};
