// ScrollRect: a horizontal scroll view for carousels. Its node is the viewport (content outside it
// is clipped); Content is a child moved sideways by dragging, with inertia after release and an
// elastic (or hard) stop at the ends. A drag that starts on a button inside it scrolls instead of
// tapping. Component on a UI node; the UI system drives it in frame step 1.
#pragma once

#include "platform/component.h"
#include "platform/event.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/ui/rect_transform.h"

enum class EScrollMovement { ELASTIC, CLAMPED, UNRESTRICTED };

class ScrollRect : public Behaviour, public UIPart {
 public:
  /// The moving child; its anchored x is what scrolls. Usually a HorizontalLayoutGroup with a
  /// ContentSizeFitter so its width follows the items.
  Handle<RectTransform> Content;
  EScrollMovement MovementType = EScrollMovement::ELASTIC;
  float Elasticity = 0.1f;  // s to spring back from past an end
  bool Inertia = true;
  float DecelerationRate = 0.135f;  // fraction of the speed kept after one second
  bool ClipsContent = true;
  bool Interactable = true;
  /// Raised whenever the content moved (drag, inertia, spring, SetHorizontalNormalizedPosition).
  Event OnValueChanged;

  /// 0: content's left edge at the viewport's left; 1: right edge at the viewport's right.
  float HorizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float position);
  /// Speed of the content (canvas units per second, + to the right).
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
  /// The content's left and right edges and the viewport's, in the viewport's space (units).
  bool Bounds(float& contentMin, float& contentMax, float& viewMin, float& viewMax) const;
  /// How far the content sits past an end (units; 0 inside the ends).
  float Overshoot(float extraOffset = 0) const;
  void BeginDrag(Vector2 pointerLocal);
  void Drag(Vector2 pointerLocal, float dt);
  void EndDrag();
  /// Inertia and the elastic return, `dt` seconds.
  void Tick(float dt);
  void MoveContentTo(float x);

  bool dragging = false;
  float velocity = 0;
  float dragStartPointer = 0, dragStartContent = 0;
  float lastContentX = 0;
  float springVelocity = 0;
};
