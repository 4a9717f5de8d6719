// The footballer on the big player card: the card's own footballer (standing far off the road,
// dressed in the player's face and kit as the footballer on the road is) filmed live into the
// card's picture while the player-card menu shows, with the profile's selected ball beside it. A
// behaviour on the camera's object; its after-frame step switches the camera and follows the ball.
#pragma once

#include <string>

#include "platform/component.h"

class Camera;
class CanvasGroup;
class MeshRenderer;

namespace Code::Game::UI {

class PlayercardFootballer : public Behaviour {
 public:
  // --- scene data ---
  Camera* lens = nullptr;
  CanvasGroup* shownBy = nullptr;  // the player-card menu's group: filmed while it shows
  MeshRenderer* ball = nullptr;    // the ball beside the card's footballer

  void LateUpdate() override;
  /// The name of the football the card's ball shows (empty before the first step).
  const std::string& ShownBall() const { return shownBall; }

 private:
  std::string shownBall;
};

}  // namespace Code::Game::UI
