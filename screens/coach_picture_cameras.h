// The cameras that film the coach models into their live pictures. Each frame (after the tweens,
// before drawing) it switches on only the cameras whose pictures are on screen: the one whose
// picture the coach card shows while the card is visible, all of them while the first-coach popup
// or the player-card menu is (taking turns in the popup, one filmed a frame); the rest stay off so
// they cost nothing. A behaviour next to the interface.
#pragma once

#include <memory>
#include <vector>

#include "core/catalogue.h"
#include "platform/component.h"

class Camera;
class CanvasGroup;
class RawImage;

namespace Code::Game::UI {

class CoachPictureCameras : public Behaviour {
 public:
  struct Entry {
    std::shared_ptr<Coach> Filmed;
    Camera* Lens = nullptr;
  };
  // --- scene data ---
  std::vector<Entry> cameras;
  CanvasGroup* coachCard = nullptr;  // the coach card screen's group
  RawImage* cardPicture = nullptr;   // the card's live picture: its texture names the coach filmed
  CanvasGroup* popup = nullptr;      // the first-coach popup's group
  CanvasGroup* playercardMenu = nullptr;  // the player-card menu: its coach card and carousel

  void LateUpdate() override;
  /// Cameras switched on by the last step.
  int ActiveCount() const { return active; }

 private:
  int active = 0;
};

}  // namespace Code::Game::UI
