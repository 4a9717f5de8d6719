// timedTapPopup: one flying text next to the coach card (the tap's words, "GOAL!!!"). Each message
// gets a fresh copy of the popup template from the UIController; the copy swings in, flies up to
// the end marker's height and fades out over 5 s, then removes itself. Tweens run in frame step 5.
#pragma once

#include <string_view>

#include "platform/component.h"
#include "platform/tween.h"

class RectTransform;
class Text;

namespace Code::Game::UI {

class timedTapPopup : public Behaviour {
 public:
  // --- template data ---
  Text* text = nullptr;

  /// World height the text flies to (screen pixels, like every UI world position).
  float yEndPos = 0;

  // The animation, timed from its start (s): the words swing in about the vertical axis from
  // SwingAngle to facing the player (with a little overshoot) and hold until two seconds, then
  // rise over one second while the alpha falls to 0 by five.
  static constexpr float SwingAngle = 70;  // degrees: foreshortened, never edge-on or mirrored
  static constexpr float SwingTime = 0.6f;
  static constexpr float SpinTime = 2;
  static constexpr float RiseTime = 1;
  static constexpr float FadeOutTime = 3;

  /// yEndPos = the world height of `marker`.
  void SetEndPos(const RectTransform& marker);
  /// Opaque white, then `value`.
  void SetText(std::string_view value);
  /// Starts the animation; the copy is destroyed when it has faded out.
  void Animate();
  /// The running animation (empty before Animate).
  const Tween& Animation() const { return animation; }

 private:
  Tween animation;
};

}  // namespace Code::Game::UI
