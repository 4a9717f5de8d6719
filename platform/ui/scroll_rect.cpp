// What a scroll view does with a drag the UI system hands it: bounds, elastic overshoot, inertia.
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/game_object.h"
#include "platform/numbers.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"

// Takes the content's local position and scale into account but no rotation. Vertical example: a
// viewport from y -600 to 0 gives a view of 0..600; content 1000 tall with its top edge at y 200
// gives -200..800, so 200 units have scrolled out past the top. On false the outputs stay as the
// caller set them.
bool ScrollRect::Bounds(float& contentMin, float& contentMax, float& viewMin,
                        float& viewMax) const {
  const RectTransform* content = Content.Get();
  const RectTransform* viewport = gameObject().GetComponent<RectTransform>();
  if (!content || !viewport) return false;
  const UIRect view = viewport->Rect();
  const UIRect own = content->Rect();
  const Vector3 position = content->transform().LocalPosition();
  const Vector3 scale = content->transform().LocalScale();
  if (Vertical) {
    contentMin = -(position.y + (own.Y + own.Height) * scale.y);
    contentMax = -(position.y + own.Y * scale.y);
    viewMin = -(view.Y + view.Height);
    viewMax = -view.Y;
  } else {
    contentMin = position.x + own.X * scale.x;
    contentMax = position.x + (own.X + own.Width) * scale.x;
    viewMin = view.X;
    viewMax = view.X + view.Width;
  }
  return true;
}

// `extra` tries out a move that has not been made yet. The sign tells the end: for a view of
// 0..600, content at 50..1050 gives 50 and content at -450..550 gives -50, so subtracting the
// result from a position brings it back to that end.
float ScrollRect::Overshoot(float extra) const {
  float cMin = 0, cMax = 0, vMin = 0, vMax = 0;
  if (!Bounds(cMin, cMax, vMin, vMax)) return 0;
  cMin += extra;
  cMax += extra;
  // Content shorter than the viewport rests at its start.
  if (cMax - cMin <= vMax - vMin) return cMin - vMin;
  if (cMin > vMin) return cMin - vMin;
  if (cMax < vMax) return cMax - vMax;
  return 0;
}

float ScrollRect::NormalizedPosition() const {
  float cMin = 0, cMax = 0, vMin = 0, vMax = 0;
  if (!Bounds(cMin, cMax, vMin, vMax)) return 0;
  const float range = (cMax - cMin) - (vMax - vMin);
  // Nothing to scroll: leaving here also keeps the division below from meeting a zero range.
  if (range <= 0) return cMin < vMin ? 1.0f : 0.0f;
  // Content 1000 long in a view of 600, shifted to -200, gives 200 / 400 = 0.5. The result is not
  // clamped, so an overshoot reads below 0 or above 1.
  return (vMin - cMin) / range;
}

void ScrollRect::SetNormalizedPosition(float position) {
  float cMin = 0, cMax = 0, vMin = 0, vMax = 0;
  RectTransform* content = Content.Get();
  if (!content || !Bounds(cMin, cMax, vMin, vMax)) return;
  const float range = std::max((cMax - cMin) - (vMax - vMin), 0.0f);
  const float wantedMin = vMin - position * range;
  // The anchored position and the content's start differ by an offset that depends on anchors and
  // pivot, so the position is shifted by the distance the start has to travel.
  MoveContentTo(Along(content->AnchoredPosition()) + (wantedMin - cMin));
  velocity = springVelocity = 0;
}

void ScrollRect::MoveContentTo(float along) {
  RectTransform* content = Content.Get();
  if (!content) return;
  const Vector2 position = content->AnchoredPosition();
  const Vector2 moved = Vertical ? Vector2{position.x, -along} : Vector2{along, position.y};
  // Tick calls this in frames at rest too; without this test listeners would be told of moves that
  // did not happen.
  if (moved.x == position.x && moved.y == position.y) return;
  content->SetAnchoredPosition(moved);
  OnValueChanged.Invoke();
}

void ScrollRect::BeginDrag(Vector2 pointerLocal) {
  const RectTransform* content = Content.Get();
  if (!content) return;
  dragging = true;
  velocity = springVelocity = 0;
  dragStartPointer = Along(pointerLocal);
  dragStartContent = Along(content->AnchoredPosition());
  lastContent = dragStartContent;
}

void ScrollRect::Drag(Vector2 pointerLocal, float dt) {
  const RectTransform* content = Content.Get();
  if (!dragging || !content) return;
  const float current = Along(content->AnchoredPosition());
  // Measured from the start of the drag and not added up frame by frame, so the rubber band's
  // correction in one frame does not pile up in the next.
  float x = dragStartContent + (Along(pointerLocal) - dragStartPointer);
  const float over = Overshoot(x - current);
  if (over != 0 && MovementType != EScrollMovement::UNRESTRICTED) {
    float vMin = 0, vMax = 0, cMin = 0, cMax = 0;
    Bounds(cMin, cMax, vMin, vMax);
    const float view = std::max(vMax - vMin, 1.0f);
    // Past an end the content follows the finger less and less (a rubber band), or not at all.
    const float rubber =
        MovementType == EScrollMovement::ELASTIC
            ? (1 - 1 / (std::fabs(over) * 0.55f / view + 1)) * view * (over > 0 ? 1.0f : -1.0f)
            : 0.0f;
    // With 100 units of overshoot in a view of 600 the rubber is about 50, so the content rests
    // about 50 past the end. CLAMPED has a rubber of 0 and loses the whole overshoot.
    x -= over - rubber;
  }
  MoveContentTo(x);
  if (dt > 0) {
    const float measured = (x - lastContent) / dt;
    // Smooths the release speed: at 60 frames a second a sixth of the difference is taken over per
    // frame. The cap at 1 keeps a long frame from shooting past the measured speed.
    velocity += (measured - velocity) * std::min(dt * 10, 1.0f);
  }
  lastContent = x;
}

void ScrollRect::EndDrag() {
  dragging = false;
  if (!Inertia) velocity = 0;
}

void ScrollRect::Tick(float dt) {
  RectTransform* content = Content.Get();
  if (!content || dt <= 0 || dragging) return;
  const float start = Along(content->AnchoredPosition());
  float x = start;
  const float over = Overshoot();
  if (MovementType == EScrollMovement::ELASTIC && over != 0) {
    // Spring back to the end, carrying any remaining fling speed into the spring.
    if (springVelocity == 0) springVelocity = velocity;
    x = Mathf::SmoothDamp(x, x - over, springVelocity, Elasticity,
                          std::numeric_limits<float>::infinity(), dt);
    velocity = 0;
    if (std::fabs(Overshoot(x - start)) < 0.01f) springVelocity = 0;
  } else {
    springVelocity = 0;
    if (Inertia && velocity != 0) {
      // The power of dt makes the slowdown independent of the frame rate: at 0.135, a speed of
      // 1000 is down to 135 after one second, in however many frames.
      velocity *= std::pow(std::clamp(DecelerationRate, 0.0f, 1.0f), dt);
      if (std::fabs(velocity) < 1) velocity = 0;
      x += velocity * dt;
    } else {
      velocity = 0;
    }
  }
  if (MovementType == EScrollMovement::CLAMPED) {
    const float past = Overshoot(x - start);
    if (past != 0) {
      x -= past;
      velocity = 0;
    }
  }
  MoveContentTo(x);
}

void ScrollRect::CollectInto(UINodeParts& parts) {
  if (!parts.Scroll && IsEnabled()) parts.Scroll = this;
}
