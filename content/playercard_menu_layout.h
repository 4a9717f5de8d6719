// Layout of the player-card menu on the screen builder's canvas (1080 x 1920 reference units): the
// big player card (background, flag, level, name, the footballer's picture, the three records and
// goals) and the coach card stacked in the middle, the selectors and the share button under the
// top bar, the card-position markers and the carousel that slides up from the bottom. Runs once
// while the scene loads.
#pragma once

#include "platform/math.h"

/// The big card's picture of the footballer (canvas units): a raw image named "Footballer" on the
/// card, between the name and the records, filmed by the camera made with the card's footballer.
inline constexpr Vector2 PlayerCardFootballerSize{330, 220};

namespace Code::Game {
class GameController;
}
namespace Code::Game::UI {
class PlayercardMenuUIController;
}
class Scene;

/// Builds the menu's widgets, sets its scene data and the controller's bigPlayerCard.
void BuildPlayercardMenu(Scene& scene, Code::Game::UI::PlayercardMenuUIController& menu,
                         Code::Game::GameController& controller);
