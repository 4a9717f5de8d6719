// Button, InputField and ScrollRect behaviour: what each does with the pointer and the keyboard
// once the UI system has routed an event to it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/game_object.h"
#include "platform/numbers.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

// --- Button
// ---------------------------------------------------------------------------------------

bool Button::Click() {
  if (!IsActiveAndEnabled() || !Interactable) return false;
  OnClick.Invoke();
  return true;
}

void Button::Animate(float dt) {
  const Color goal = !Interactable ? DisabledColor : pressed ? PressedColor : NormalColor;
  const float goalScale = pressed && Interactable ? PressedScale : 1.0f;
  // The first call jumps straight to the goal, so a new button does not fade in; a FadeDuration of
  // 0 would also divide by zero below.
  if (!animated || FadeDuration <= 0) {
    shownTint = goal;
    shownScale = goalScale;
    animated = true;
    return;
  }
  // Each call closes a share of the remaining gap, so the fade slows towards its end. With dt 0.02
  // and FadeDuration 0.1, k is 0.2: a scale of 1 heading for 0.9 becomes 0.98, then 0.964.
  const float k = std::clamp(dt / FadeDuration, 0.0f, 1.0f);
  shownTint = Color::Lerp(shownTint, goal, k);
  shownScale += (goalScale - shownScale) * k;
}

// --- InputField
// -----------------------------------------------------------------------------------

std::string InputField::Limited(std::string_view text) const {
  // Text that needs no cut is returned as it is; otherwise it is rebuilt by code point, so the
  // limit never splits a UTF-8 sequence.
  if (!AcceptsCharacter &&
      (CharacterLimit <= 0 || Utf8Length(text) <= static_cast<std::size_t>(CharacterLimit)))
    return std::string(text);
  std::vector<char32_t> codes;
  DecodeUtf8(text, codes);
  std::string out;
  int kept = 0;
  for (char32_t c : codes) {
    if (CharacterLimit > 0 && kept >= CharacterLimit) break;
    // Rejected characters do not use up the limit: with a digits-only filter and a limit of 3,
    // "a1b2c34" gives "123".
    if (AcceptsCharacter && !AcceptsCharacter(c)) continue;
    AppendUtf8(c, out);
    ++kept;
  }
  return out;
}

void InputField::SetTextWithoutNotify(std::string_view text) { value = Limited(text); }

void InputField::SetText(std::string_view text) {
  std::string next = Limited(text);
  if (next == value) return;
  value = std::move(next);
  OnValueChanged.Invoke(value);
}

void InputField::TakeTyping(const std::string& typed, int backspaces) {
  if (typed.empty() && backspaces <= 0) return;
  std::string next = value;
  // Backspaces eat into the old value before the typed text is added: "abc" with one backspace and
  // "d" becomes "abd".
  for (int i = 0; i < backspaces && !next.empty(); ++i) PopUtf8(next);
  if (!typed.empty()) {
    std::vector<char32_t> codes;
    DecodeUtf8(typed, codes);
    std::size_t length = Utf8Length(next);
    for (char32_t c : codes) {
      if (c < 0x20 || c == 0x7F) continue;  // control characters (enter, tab, escape) are not text
      if (AcceptsCharacter && !AcceptsCharacter(c)) continue;
      if (CharacterLimit > 0 && length >= static_cast<std::size_t>(CharacterLimit)) break;
      AppendUtf8(c, next);
      ++length;
    }
  }
  if (next == value) return;
  value = std::move(next);
  OnValueChanged.Invoke(value);
}

void InputField::Refresh(double time) {
  if (Text* text = TextComponent.Get()) {
    text->SetText(value);
    text->caretVisible = focused && std::fmod(time, 1.06) < 0.53;  // blinks about once a second
  }
  if (Text* placeholder = Placeholder.Get()) placeholder->SetEnabled(value.empty());
}

// --- ScrollRect
// -----------------------------------------------------------------------------------

bool ScrollRect::Bounds(float& contentMin, float& contentMax, float& viewMin,
                        float& viewMax) const {
  const RectTransform* content = Content.Get();
  const RectTransform* viewport = gameObject().GetComponent<RectTransform>();
  if (!content || !viewport) return false;
  const UIRect view = viewport->Rect();
  const UIRect own = content->Rect();
  // Scale and local position bring the content's own edges into the space of the viewport's
  // rectangle. With own.X -50, width 300, scale 2 and x 100, they are 0 and 600.
  const float x = content->transform().LocalPosition().x;
  const float scale = content->transform().LocalScale().x;
  contentMin = x + own.X * scale;
  contentMax = x + (own.X + own.Width) * scale;
  viewMin = view.X;
  viewMax = view.X + view.Width;
  return true;
}

// Signed distance past an end after a planned shift of `extra`; subtracting it from the position
// closes the gap. For wide content, positive means a gap at the left and negative one at the
// right: a view of 0 to 100 with content from -250 to 80 gives -20.
float ScrollRect::Overshoot(float extra) const {
  float cMin = 0, cMax = 0, vMin = 0, vMax = 0;
  if (!Bounds(cMin, cMax, vMin, vMax)) return 0;
  cMin += extra;
  cMax += extra;
  // Content narrower than the viewport rests at its left edge.
  if (cMax - cMin <= vMax - vMin) return cMin - vMin;
  if (cMin > vMin) return cMin - vMin;
  if (cMax < vMax) return cMax - vMax;
  return 0;
}

float ScrollRect::HorizontalNormalizedPosition() const {
  float cMin = 0, cMax = 0, vMin = 0, vMax = 0;
  if (!Bounds(cMin, cMax, vMin, vMax)) return 0;
  const float range = (cMax - cMin) - (vMax - vMin);
  // Content that fits has no range to divide by, so it reports 1 when left of the view's edge,
  // else 0.
  if (range <= 0) return cMin < vMin ? 1.0f : 0.0f;
  return (vMin - cMin) / range;
}

void ScrollRect::SetHorizontalNormalizedPosition(float position) {
  float cMin = 0, cMax = 0, vMin = 0, vMax = 0;
  RectTransform* content = Content.Get();
  if (!content || !Bounds(cMin, cMax, vMin, vMax)) return;
  const float range = std::max((cMax - cMin) - (vMax - vMin), 0.0f);
  // Position 0 lines up the left edges, 1 the right ones. Content 300 wide in a view from 0 to 100
  // has its left edge at -100 for 0.5.
  const float wantedMin = vMin - position * range;
  MoveContentTo(content->AnchoredPosition().x + (wantedMin - cMin));
  velocity = springVelocity = 0;
}

void ScrollRect::MoveContentTo(float x) {
  RectTransform* content = Content.Get();
  if (!content) return;
  const Vector2 position = content->AnchoredPosition();
  // An unchanged position raises no event, so Tick stays silent at rest.
  if (position.x == x) return;
  content->SetAnchoredPosition({x, position.y});
  OnValueChanged.Invoke();
}

void ScrollRect::BeginDrag(Vector2 pointerLocal) {
  const RectTransform* content = Content.Get();
  if (!content) return;
  dragging = true;
  velocity = springVelocity = 0;
  dragStartPointer = pointerLocal.x;
  dragStartContent = content->AnchoredPosition().x;
  lastContentX = dragStartContent;
}

void ScrollRect::Drag(Vector2 pointerLocal, float dt) {
  const RectTransform* content = Content.Get();
  if (!dragging || !content) return;
  const float current = content->AnchoredPosition().x;
  // Measured from where the drag began, not from the last call, so the rubber band's reduction
  // does not build up.
  float x = dragStartContent + (pointerLocal.x - dragStartPointer);
  const float over = Overshoot(x - current);
  if (over != 0 && MovementType != EScrollMovement::UNRESTRICTED) {
    float vMin = 0, vMax = 0, cMin = 0, cMax = 0;
    Bounds(cMin, cMax, vMin, vMax);
    // The floor of 1 prevents a division by zero for an empty viewport. When elastic, an overshoot
    // of 100 in a view 1000 wide shows as about 52.
    const float view = std::max(vMax - vMin, 1.0f);
    // Past an end the content follows the finger less and less (a rubber band), or not at all.
    const float rubber =
        MovementType == EScrollMovement::ELASTIC
            ? (1 - 1 / (std::fabs(over) * 0.55f / view + 1)) * view * (over > 0 ? 1.0f : -1.0f)
            : 0.0f;
    x -= over - rubber;
  }
  MoveContentTo(x);
  if (dt > 0) {
    // Smoothing keeps one jerky sample from setting the fling: at dt 0.02 a measurement counts for
    // a fifth, from 0.1 up fully.
    const float measured = (x - lastContentX) / dt;
    velocity += (measured - velocity) * std::min(dt * 10, 1.0f);
  }
  lastContentX = x;
}

void ScrollRect::EndDrag() {
  dragging = false;
  if (!Inertia) velocity = 0;
}

void ScrollRect::Tick(float dt) {
  RectTransform* content = Content.Get();
  if (!content || dt <= 0 || dragging) return;
  float x = content->AnchoredPosition().x;
  const float over = Overshoot();
  if (MovementType == EScrollMovement::ELASTIC && over != 0) {
    // Spring back to the end, carrying any remaining fling speed into the spring.
    if (springVelocity == 0) springVelocity = velocity;
    x = Mathf::SmoothDamp(x, x - over, springVelocity, Elasticity,
                          std::numeric_limits<float>::infinity(), dt);
    // The spring now carries the speed; a leftover velocity would start a new glide once it
    // settles.
    velocity = 0;
    if (std::fabs(Overshoot(x - content->AnchoredPosition().x)) < 0.01f) springVelocity = 0;
  } else {
    springVelocity = 0;
    if (Inertia && velocity != 0) {
      // DecelerationRate is the share of speed left after one second at any frame rate: at 0.1,
      // 1000 units per second falls to 100. Below 1 the glide is cut off.
      velocity *= std::pow(std::clamp(DecelerationRate, 0.0f, 1.0f), dt);
      if (std::fabs(velocity) < 1) velocity = 0;
      x += velocity * dt;
    } else {
      velocity = 0;
    }
  }
  if (MovementType == EScrollMovement::CLAMPED) {
    const float past = Overshoot(x - content->AnchoredPosition().x);
    if (past != 0) {
      x -= past;
      velocity = 0;
    }
  }
  MoveContentTo(x);
}
