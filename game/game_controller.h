// GameController: the hub of the game, and the only part that knows the shot and the concrete
// screens. It holds references to every screen and the cards, runs the start-up at its creation
// step, listens to the model, the shot and the screens and makes every screen call, and resets the
// game after a shot. The profile and its operations are the GameModel's (core/game_model.h). One
// per scene, reached through GameController::Instance().
#pragma once

#include <vector>

#include "core/base_ui_controller.h"
#include "core/game_model.h"
#include "core/singleton.h"
#include "platform/routine.h"
#include "platform/scene.h"

class CanvasScaler;
class AnimationController;

namespace Code::Game::UI {
class GameOverUIController;
class MainMenuUIController;
class CharacterMenuUIController;
class FootballMenuUIController;
class PlayercardMenuUIController;
class SettingsMenuUIController;
class InGameUIController;
class CoachUIController;
class PopupUIController;
class ItemBuyPopupMenuUIController;
class BoardUIController;
class CurrencyContainer;
class FirstGameHints;
class Playercard;
class ItemButtonEvents;
}  // namespace Code::Game::UI

namespace Code::Game {

class GameController : public Util::Singleton<GameController> {
 public:
  GameController();

  // --- editor data (set by the scene assembly before the scene's creation steps run) ---
  /// The model: the profile, the catalogue, currencies and saving (on this object).
  GameModel* Model = nullptr;
  UI::GameOverUIController* GameOverUIController = nullptr;
  UI::MainMenuUIController* MainMenuUIController = nullptr;
  UI::CharacterMenuUIController* characterMenuUIController = nullptr;
  UI::FootballMenuUIController* FootballMenuUIController = nullptr;
  UI::PlayercardMenuUIController* PlayercardMenuUIController = nullptr;
  UI::SettingsMenuUIController* SettingsMenuUIController = nullptr;
  UI::InGameUIController* InGameUIController = nullptr;
  UI::CoachUIController* CoachUIController = nullptr;
  UI::PopupUIController* PopupUIController = nullptr;
  UI::ItemBuyPopupMenuUIController* BuyItemPopupUICOntroller = nullptr;
  UI::BoardUIController* BoardUIController = nullptr;

  /// The first game's hints.
  UI::FirstGameHints* hints = nullptr;
  UI::Playercard* mainMenuCard = nullptr;
  UI::Playercard* bigPlayerCard = nullptr;
  /// The coaches' animation controllers: they react to the tap, a goal and the end of a shot.
  std::vector<AnimationController*> CoachAnimators;
  std::vector<UI::CurrencyContainer*> CurrencyContainers;

  /// Start-up: pacing, profile, looks, screens, backend login, audio, cards, screen fit, first
  /// coach.
  void OnCreate() override;

  /// The main-menu card and the big card show the profile as it is now (level, records).
  void UpdatePlayerCards();
  /// Back to the main menu after a shot.
  void Reset();

  /// The canvas scaler whose width/height match weight start-up fits to the screen.
  CanvasScaler* scaler = nullptr;

 private:
  /// Passes the model's events on to the views.
  void ListenToModel();
  /// Listens to the shot: the tap, the ball and the camera rig.
  void ListenToShot();
  /// Listens to the screens' requests.
  void ListenToScreens();

  // --- what the screens ask for ---
  /// Opens `to` as asked by `from`: the camera move, the delay and whether `from` closes.
  void Navigate(Base::BaseUIController& from, Base::EScreen to);
  /// The game-over screen's collect: pays the shot, stops the cheer, puts the coach card away and
  /// starts the next shot.
  void CollectAndPlayAgain();
  /// The in-game bar's pause: the ball freezes and the settings screen opens as the pause screen.
  void PauseShot();
  /// The pause screen's way back to the main menu: the shot is abandoned.
  void AbandonShot();
  /// The camera rig moves to the view of the character menu's shown tab.
  void MoveCameraToCharacterTab();
  /// The buy popup opens on the item button that asks for it.
  void OfferItem(const UI::ItemButtonEvents& buttons);

  // --- what happened in the shot: the kick and the ball report it, the controller moves the
  // screens ---
  /// The tap was taken: the main menu goes, and with it the first game's tap hint for good.
  void OnTapTaken();
  /// The kick began: the coaches react to its timing and its line of words shows as a popup.
  void OnKickStarted();
  /// The run-up (a second into the kick): the coach card shrinks.
  void OnKickRunUp();
  /// The ball left the foot: the in-game bar opens, with the steering hint until the player has
  /// steered once.
  void OnBallLaunched();
  /// The player steered a flight for the first time: the steering hint goes for good.
  void OnSteered();
  /// The ball entered a goal: the coaches celebrate and "GOAL!!!" shows.
  void OnGoalScored();
  /// The shot ended (at rest or in a goal): the in-game bar gives way to the game-over screen
  /// (3 s later after a goal), the coach card grows and the coaches cheer.
  void OnShotEnded();
  /// The camera rig moves between the character menu's views: the menu hides its parts meanwhile.
  void HideCharacterMenuDuringCameraMove();
  void InitializeUI();
  Routine ConnectToBackend();
  void UpdateCurrencyContainers();
  void FitInterfaceToScreen();
  /// The football menu shows the profile's selected ball.
  void ShowSelectedBall();
  /// Shows the notice the model raises as a popup.
  void ShowNotice();
};

}  // namespace Code::Game
