#include "screens/coach_picture_cameras.h"

#include "platform/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace Code::Game::UI {

void CoachPictureCameras::LateUpdate() {
  const Texture* onCard = cardPicture ? cardPicture->GetTexture().get() : nullptr;
  const bool cardShown = coachCard && coachCard->Alpha > 0;
  const bool popupShown =
      (popup && popup->Alpha > 0) || (playercardMenu && playercardMenu->Alpha > 0);
  active = 0;
  for (const Entry& entry : cameras) {
    if (!entry.Lens) continue;
    const bool on = popupShown || (cardShown && entry.Filmed && onCard &&
                                   entry.Filmed->renderTexture.get() == onCard);
    if (entry.Lens->IsEnabled() != on) entry.Lens->SetEnabled(on);
    active += on ? 1 : 0;
  }
}

}  // namespace Code::Game::UI
