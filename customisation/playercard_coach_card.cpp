/*
 * Compares the profile's coach with the last one drawn in each frame step and redraws on a
 * difference. The comparison is by pointer, so changing fields of the same coach causes no redraw.
 */
#include "customisation/playercard_coach_card.h"

#include "core/game_model.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

void PlayercardCoachCard::Update() {
  // Without a registered model nothing is drawn; a missing profile counts as no coach.
  const GameModel* game = GameModel::Registered();
  if (!game) return;
  const std::shared_ptr<Coach> coach = game->PlayerData ? game->PlayerData->Coach : nullptr;
  if (!drawn || coach != shown) Show(coach);
}

void PlayercardCoachCard::Show(const std::shared_ptr<Coach>& coach) {
  shown = coach;
  drawn = true;
  if (background) background->SetTexture(coach ? coach->Texture : noCoachBackground);
  if (picture) {
    picture->SetTexture(coach ? coach->renderTexture : nullptr);
    picture->SetEnabled(coach != nullptr);
  }
  if (coachName) coachName->SetText(coach ? coach->Name : "");
}

}  // namespace Code::Game::UI
