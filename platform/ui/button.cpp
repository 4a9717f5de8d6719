// What a button does once the UI system has routed a tap to it: the click, and its tint and squash.
#include "platform/ui/button.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/game_object.h"
#include "platform/numbers.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"

bool Button::Click() {
  if (!IsActiveAndEnabled() || !Interactable) return false;
  OnClick.Invoke();
  return true;
}

bool Button::Animate(float dt) {
  const Color goal = !Interactable ? DisabledColor : pressed ? PressedColor : NormalColor;
  const float goalScale = pressed && Interactable ? PressedScale : 1.0f;
  const float scale = shownScale;
  if (!animated || FadeDuration <= 0) {
    shownTint = goal;
    shownScale = goalScale;
    animated = true;
  } else if (!(shownTint == goal) || shownScale != goalScale) {
    const float k = std::clamp(dt / FadeDuration, 0.0f, 1.0f);
    shownTint = Color::Lerp(shownTint, goal, k);
    shownScale += (goalScale - shownScale) * k;
  }
  return shownScale != scale;
}

void Button::CollectInto(UINodeParts& parts) {
  if (!parts.PressTarget && IsEnabled()) parts.PressTarget = this;
}
