#include "customisation/playercard.h"

namespace Code::Game::UI {

void Playercard::UpdatePlayerCard(const PlayerData&) { ++updates; }

}  // namespace Code::Game::UI
