// GameController: the hub of the game. It holds references to every screen, the cards and the
// road, runs the start-up at its creation step, passes what the model and the shot report on to
// the screens, and resets the game after a shot. The profile and its operations are the
// GameModel's (core/game_model.h). One per scene, reached through GameController::Instance().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_model.h"
#include "core/singleton.h"
#include "kick/tap_model.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/scene.h"

class StoredSettings;
class CanvasScaler;
class AnimationController;

namespace Code::Game::Parabola {
class ParabolaController;
}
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
class CurrencyContainer;
class Playercard;
}  // namespace Code::Game::UI
namespace Code::Game::Util {
class GoalsHolder;
}

namespace Code::Game {

class Goal;

class GameController : public Util::Singleton<GameController> {
 public:
  GameController();

  // --- editor data (set by the scene assembly before the scene's creation steps run) ---
  /// The model: the profile, the catalogue, currencies and saving (on this object).
  GameModel* Model = nullptr;
  Transform* parabolaEndPoint = nullptr;
  Parabola::ParabolaController* BallParabolaController = nullptr;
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

  UI::Playercard* mainMenuCard = nullptr;
  UI::Playercard* bigPlayerCard = nullptr;
  Handle<GameObject> WorldSegmentSpawnPoint;  // none once destroyed or when missing
  SceneTemplate World;
  Transform* WorldHolder = nullptr;
  std::vector<Util::GoalsHolder*> GoalsHolders;
  std::vector<AnimationController*> CoachAnimators;
  std::vector<UI::CurrencyContainer*> CurrencyContainers;

  /// Start-up: pacing, profile, looks, screens, backend login, audio, cards, screen fit, first
  /// coach.
  void OnCreate() override;
  /// Road streaming: a new segment whenever the ball comes within 750 units of the spawn point.
  void Update() override;

  /// Moves the parabola's end point by the kick quality and the power level, then hands the
  /// special coin to goals near it. A timing outside the enumeration is refused (logged).
  void SetParabolaEndPoint(TimedTap::ETapTiming timing);
  /// Marks three goals found in the sphere of radius 80 that lies 100 + 1.5 x BounceLevel ahead.
  void SetGoalsNearEndPoint(Vector3 center);
  /// The end-point factor of a timing; none outside the enumeration.
  static std::optional<float> EndPointFactor(TimedTap::ETapTiming timing);
  /// How many segments were spawned since start-up (the state dump reports it).
  int SegmentsSpawned() const { return segmentsSpawned; }

  // --- what happened in the shot: the kick and the ball report it, the controller moves the
  // screens ---
  /// The tap was taken: the main menu goes.
  void OnTapTaken();
  /// The kick sequence began with the tap model's `line`, shown as a popup.
  void OnKickStarted(const std::string& line);
  /// The run-up (a second into the kick): the coach card shrinks.
  void OnKickRunUp();
  /// The ball left the foot: the in-game bar opens.
  void OnBallLaunched();
  /// The ball entered a goal.
  void OnGoalScored();
  /// The shot ended (at rest or in a goal): the in-game bar gives way to the game-over screen
  /// (3 s later after a goal), the coach card grows and the cards show the new records.
  void OnShotEnded(bool hitGoal);

  /// The main-menu card and the big card show the profile as it is now (level, records).
  void UpdatePlayerCards();
  /// Back to the main menu after a shot.
  void Reset();

  /// Hides parts of the character menu while the camera flies between its views (the camera rig
  /// asks; the waits are in seconds).
  void HideCharacterMenuDuringCameraMove(float topBottomWait, float carouselWait, bool keepHiding);

  /// The canvas scaler whose width/height match weight start-up fits to the screen.
  CanvasScaler* scaler = nullptr;

 private:
  /// Passes the model's events on to the views.
  void ListenToModel();
  void InitializeUI();
  Routine ConnectToBackend();
  void UpdateCurrencyContainers();
  void FitInterfaceToScreen();
  /// The football menu shows the profile's selected ball.
  void ShowSelectedBall();
  /// Shows the notice the model raises as a popup.
  void ShowNotice();

  float parabolaStartEndPointZ = 0;
  float startBallSpeed = 0;
  std::vector<Goal*> goals;
  int segmentsSpawned = 0;
};

}  // namespace Code::Game
