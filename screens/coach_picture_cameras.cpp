/*
 * Decides anew in each late update which coach cameras run and how often, from the visibility of
 * three canvas groups and the texture on the card.
 */
#include "screens/coach_picture_cameras.h"

#include "platform/camera.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/raw_image.h"

namespace Code::Game::UI {

void CoachPictureCameras::LateUpdate() {
  const Texture* onCard = cardPicture ? cardPicture->GetTexture().get() : nullptr;
  const bool cardShown = coachCard && coachCard->Alpha() > 0;
  const bool popupShown =
      (popup && popup->Alpha() > 0) || (playercardMenu && playercardMenu->Alpha() > 0);
  active = 0;
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const Entry& entry = cameras[i];
    if (!entry.Lens) continue;
    // Pictures are matched by texture identity; the onCard check keeps an empty card from matching
    // a coach without a render texture.
    const bool on = popupShown || (cardShown && entry.Filmed && onCard &&
                                   entry.Filmed->renderTexture.get() == onCard);
    if (entry.Lens->IsEnabled() != on) entry.Lens->SetEnabled(on);
    // The popup's small pictures take turns, one filmed a frame; the card's big one every frame.
    entry.Lens->RefreshEvery = popupShown ? static_cast<int>(cameras.size()) : 1;
    // With four cameras, each refreshes every fourth frame at phases 0 to 3.
    entry.Lens->RefreshPhase = static_cast<int>(i);
    active += on ? 1 : 0;
  }
}

}  // namespace Code::Game::UI
