// Lays out the board screen: a sheet over a dimmed backdrop that fills the screen within its safe
// area (so every phone width gets the same sheet, its rows stretching with it), with its title and
// close button, the ALL TIME and THIS WEEK tabs, the list's rows (made once, as many as a page can
// fill) and its status line. Also the main menu's way to it, beside the player's own card. Runs
// once while the scene loads (content/screen_builder.cpp calls it).
#pragma once

class Scene;
class Transform;

namespace Code::Game {
class GameModel;
}
namespace Code::Game::UI {
class BoardUIController;
class MainMenuUIController;
}  // namespace Code::Game::UI

void BuildBoard(Scene& scene, Code::Game::UI::BoardUIController& screen);
/// The main menu's board button: a square trophy button to the right of the player's card.
void BuildBoardButton(Scene& scene, Transform& mainMenu,
                      Code::Game::UI::MainMenuUIController& menu);
