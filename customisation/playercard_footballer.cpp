#include "customisation/playercard_footballer.h"

#include "core/game_model.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/ui/canvas_group.h"

namespace Code::Game::UI {

void PlayercardFootballer::LateUpdate() {
  // Kit and face changes reach the footballer itself; the picture is live, so they show at once.
  if (lens) {
    const bool shown = shownBy && shownBy->Alpha() > 0;
    if (lens->IsEnabled() != shown) lens->SetEnabled(shown);
  }
  if (!ball) return;
  const std::shared_ptr<Football> football = GameModel::Instance().SelectedFootball();
  if (!football || football->Name == shownBall) return;
  shownBall = football->Name;
  ball->SharedMesh = football->Mesh;
  ball->SharedMaterial = football->Material;
}

}  // namespace Code::Game::UI
