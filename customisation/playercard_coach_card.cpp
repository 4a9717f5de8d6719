#include "customisation/playercard_coach_card.h"

#include "core/game_controller.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

void PlayercardCoachCard::Update() {
  const GameController* game = GameController::Registered();
  if (!game) return;
  std::shared_ptr<Coach> coach = game->PlayerData ? game->PlayerData->Coach : nullptr;
  if (!coach && !game->Coaches.empty()) coach = game->Coaches.front();
  if (coach != shown) Show(coach);
}

void PlayercardCoachCard::Show(const std::shared_ptr<Coach>& coach) {
  shown = coach;
  if (!coach) return;
  if (background) background->SetTexture(coach->Texture);
  if (picture) picture->SetTexture(coach->renderTexture);
  if (coachName) coachName->SetText(coach->Name);
}

}  // namespace Code::Game::UI
