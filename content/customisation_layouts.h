// Layouts of the customisation screens: the item buy popup, the character menu (tabs, carousel,
// the back-number inputs) and the football menu (ball carousel), on the canvas of the screen
// builder (1080 x 1920 reference units). Run once while the scene loads, after the screens exist.
#pragma once

namespace Code::Game {
class GameController;
}
namespace Code::Game::UI {
class ItemBuyPopupMenuUIController;
class CharacterMenuUIController;
class FootballMenuUIController;
}  // namespace Code::Game::UI
class Scene;

void BuildBuyPopup(Scene& scene, Code::Game::UI::ItemBuyPopupMenuUIController& popup);
/// The character menu: top bar (currency, settings), the carousel with its title, the back-number
/// inputs, and the bottom bar with the way home and the three tabs. The footballer's animation
/// controller and the lettering on his back are set by the scene assembly.
void BuildCharacterMenu(Scene& scene, Code::Game::UI::CharacterMenuUIController& menu);
/// The football menu: top bar, the ball carousel and the bottom bar (home, kit).
void BuildFootballMenu(Scene& scene, Code::Game::UI::FootballMenuUIController& menu);
