// Button: a tappable widget. A tap that goes down and comes up on it raises OnClick (or, for a
// button that acts on contact, the moment the pointer comes down on it); while held it tints its
// target graphic and squashes a little; when not interactable it shows DisabledColor and ignores
// the pointer. Component on a UI node; the UI system routes taps to it (frame step 1) and
// animates its tint (frame step 7).
#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/ui/rect_transform.h"

class Graphic;

class Button : public Behaviour, public UIPart {
 public:
  /// Raised on a tap (pointer down and up on this button) and by Click().
  Event OnClick;
  /// Acts on contact: OnClick is raised the frame the pointer comes down on the button, and its
  /// release does nothing more (what a timing game or a "skip" wants, where lifting the finger
  /// late must not count).
  bool ClickOnPress = false;
  int AddListener(std::function<void()> listener) {
    return OnClick.AddListener(std::move(listener));
  }

  bool Interactable = true;
  /// The graphic tinted by the button's state; empty: the Graphic on the button's own node.
  Handle<Graphic> TargetGraphic;
  Color NormalColor = Color::White();
  Color PressedColor{0.80f, 0.80f, 0.80f, 1};
  Color DisabledColor{0.72f, 0.72f, 0.72f, 0.55f};
  float FadeDuration = 0.08f;  // s of unscaled time between tints
  /// Scale while held (about the pivot); 1 keeps the size.
  float PressedScale = 0.95f;

  /// Raises OnClick when the button is active, enabled and Interactable; returns whether it did.
  /// (A scripted click also checks the canvas groups and raycaster: UISystem::CanReceivePointer.)
  bool Click();
  /// Held down by the pointer, with the pointer still over it.
  bool IsPressed() const { return pressed; }

  void CollectInto(UINodeParts& parts) override;

 private:
  friend class UISystem;
  /// Moves the shown tint and scale towards the state's by `dt` seconds; true when the scale
  /// moved.
  bool Animate(float dt);
  bool pressed = false;
  Color shownTint = Color::White();
  float shownScale = 1;
  bool animated = false;
};
