// The coach card: the chosen coach's background and live picture. Shown at the tap, shrunk to its
// in-play place (top left) while the ball flies, grown back when the ball stops, closed by the next
// shot's retry. It shows the coach the model says was chosen (the first-coach popup, the
// player-card menu; the game controller passes the model's CoachChosen on).
#pragma once

#include <memory>

#include "core/base_ui_controller.h"
#include "core/catalogue.h"
#include "platform/math.h"
#include "platform/tween.h"

class CanvasGroup;
class RawImage;
class RectTransform;

namespace Code::Game::UI {

class CoachUIController : public Base::BaseUIController {
 public:
  // --- scene data ---
  RectTransform* imageHolder = nullptr;
  RectTransform* gameLoopPosition = nullptr;
  RawImage* bgBig = nullptr;
  RawImage* bgSmall = nullptr;
  RawImage* rawBig = nullptr;
  RawImage* rawSmall = nullptr;
  /// The card's two faces (optional): the big card and the round badge it becomes in play; each
  /// resize swaps them half way.
  CanvasGroup* bigFace = nullptr;
  CanvasGroup* smallFace = nullptr;

  /// Card scales (all three axes) and the time of a resize (s).
  static constexpr float BigScale = 0.5f;
  static constexpr float SmallScale = 0.25f;
  static constexpr float ResizeTime = 1;

  /// Shows `coach` on both card sizes (none: the card keeps what it shows).
  void ShowCoach(const std::shared_ptr<Coach>& coach);
  /// Grows the card back to its start-up place (the ball has stopped; the card closes).
  void MakeBig();
  /// Shrinks the card into its in-play place (the kick starts).
  void MakeSmall();
  bool IsSmall() const { return small; }
  Vector2 StartPos() const { return startPos; }

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override;
  Routine HandleScreenClosing() override;

 private:
  void Resize(float scale, Vector2 position, bool toSmall);

  Vector2 startPos;
  bool small = false;
  Sequence resizing;  // the resize under way (empty before the first)
};

}  // namespace Code::Game::UI
