// ScrollRect: a scroll view, horizontal for carousels or vertical for lists. Its node is the
// viewport (content outside it is clipped); Content is a child moved along the axis by dragging,
// with inertia after release and an elastic (or hard) stop at the ends. A drag that starts on a
// button inside it scrolls instead of tapping. Component on a UI node; the UI system drives it in
// frame step 1.
#pragma once

#include "platform/component.h"
#include "platform/event.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/ui/rect_transform.h"

enum class EScrollMovement { ELASTIC, CLAMPED, UNRESTRICTED };

class ScrollRect : public Behaviour, public UIPart {
 public:
  /// The moving child; its anchored x (or y) is what scrolls. A carousel's is usually a
  /// HorizontalLayoutGroup with a ContentSizeFitter so its width follows the items; a list's is
  /// anchored at the viewport's top and as tall as its rows.
  Handle<RectTransform> Content;
  /// Scrolls up and down instead of sideways; the content's start is then its top.
  bool Vertical = false;
  EScrollMovement MovementType = EScrollMovement::ELASTIC;
  float Elasticity = 0.1f;  // s to spring back from past an end
  bool Inertia = true;
  float DecelerationRate = 0.135f;  // fraction of the speed kept after one second
  bool ClipsContent = true;
  bool Interactable = true;
  /// Raised whenever the content moved (drag, inertia, spring, SetHorizontalNormalizedPosition).
  Event OnValueChanged;

  /// 0: the content's start (left edge, or top) at the viewport's; 1: its end at the viewport's.
  float NormalizedPosition() const;
  void SetNormalizedPosition(float position);
  float HorizontalNormalizedPosition() const { return NormalizedPosition(); }
  void SetHorizontalNormalizedPosition(float position) { SetNormalizedPosition(position); }
  /// Speed of the content (canvas units per second, + moves it right, or down when vertical).
  float Velocity() const { return velocity; }
  void StopMovement() { velocity = 0; }
  bool IsDragging() const { return dragging; }

  void CollectInto(UINodeParts& parts) override;
  void OnDisable() override {
    dragging = false;
    velocity = 0;
  }

 private:
  friend class UISystem;
  /// The content's start and end and the viewport's, in the viewport's space along the axis
  /// (units: x, or -y when vertical, so that the start is always the smaller).
  bool Bounds(float& contentMin, float& contentMax, float& viewMin, float& viewMax) const;
  /// A point or an anchored position along the axis, as Bounds measures it.
  float Along(Vector2 v) const { return Vertical ? -v.y : v.x; }
  /// How far the content sits past an end (units; 0 inside the ends).
  float Overshoot(float extraOffset = 0) const;
  void BeginDrag(Vector2 pointerLocal);
  void Drag(Vector2 pointerLocal, float dt);
  void EndDrag();
  /// Inertia and the elastic return, `dt` seconds.
  void Tick(float dt);
  /// Puts the content's anchored position at `along` on the axis.
  void MoveContentTo(float along);

  bool dragging = false;
  float velocity = 0;
  float dragStartPointer = 0, dragStartContent = 0;
  float lastContent = 0;
  float springVelocity = 0;
};
