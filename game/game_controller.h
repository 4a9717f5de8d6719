// GameController: the hub of the game. It owns the live profile and the catalogue lists, holds
// references to every screen, the models and the road, runs the start-up at its creation step,
// and offers the currency operations, the level-ups, the save and the reset after a shot.
// One per scene; every other part reaches it through GameController::Instance().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue.h"
#include "core/player_data.h"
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
  ::StartPlayerData StartPlayerData;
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

  // --- code: start-up ---
  std::unique_ptr<Code::Game::PlayerData> PlayerData;

  // --- catalogue (content/catalogue.json) ---
  std::vector<std::shared_ptr<PlayercardBackground>> PlayercardBackgrounds;
  std::vector<std::shared_ptr<Country>> Countries;
  std::vector<std::shared_ptr<Coach>> Coaches;
  std::vector<std::shared_ptr<Football>> Footballs;
  std::vector<std::shared_ptr<Face>> Bodies;
  std::vector<std::shared_ptr<Clothing>> Clothes;

  Transform* PlayerModel = nullptr;
  Transform* PlayerCardPlayerModel = nullptr;
  UI::Playercard* mainMenuCard = nullptr;
  UI::Playercard* bigPlayerCard = nullptr;
  Handle<GameObject> WorldSegmentSpawnPoint;  // none once destroyed or when missing
  SceneTemplate World;
  Transform* WorldHolder = nullptr;
  std::vector<Util::GoalsHolder*> GoalsHolders;
  std::vector<AnimationController*> CoachAnimators;
  std::vector<UI::CurrencyContainer*> CurrencyContainers;

  // --- one-shot requests to the currency displays ---
  bool FlashSoftCurrency = false;
  bool FlashHardCurrency = false;
  Color FlashColor;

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

  // --- profile ---
  /// Saves locally (a failed save is logged, shown once and tried again at the next save) and
  /// uploads while logged in; a temporary profile is neither saved nor uploaded.
  void SavePlayerData();
  /// Saves of the profile that did not reach the disk since start-up.
  int FailedSaves() const { return failedSaves; }
  /// The notices shown to the player since start-up (each at most once).
  const std::vector<std::string>& Notices() const { return notices; }
  static constexpr std::string_view ProfileNotLoadedNotice =
      "Your progress can't be loaded right now";
  static constexpr std::string_view ProgressNotSavedNotice =
      "Your progress isn't being saved right now";
  static constexpr std::string_view ProfileNotLoadedLog =
      "Player data: the stored profile could not be read; playing on a temporary profile that is "
      "never saved over it";
  /// The main-menu card and the big card show the profile as it is now (level, records).
  void UpdatePlayerCards();
  /// The profile's selected ball changed (or was loaded): the football menu shows `football`.
  void OnBallSelected(const Football& football);

  /// Holds back SavePlayerData while it lives and saves once at its end if anything asked to, so
  /// changes made together (an unlock and its payment) reach the store in one write.
  class SaveBatch {
   public:
    explicit SaveBatch(GameController& controller);
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

   private:
    GameController& controller;
  };
  /// How many times the profile was written since start-up (diagnostics and tests).
  int SaveCount() const { return saves; }

  /// Stored-settings key of the card backgrounds the player owns: a JSON array of their names.
  static constexpr std::string_view OwnedCardBackgroundsKey = "_ownedCardBackgrounds";
  /// Marks `background` owned and remembers it under OwnedCardBackgroundsKey.
  void OwnCardBackground(PlayercardBackground& background);

  // --- currency operations: change, save, refresh the displays; no balance check ---
  void AddSoftCurrency(std::int32_t amount);
  void AddHardCurrency(std::int32_t amount);
  void SubtractSoftCurrency(std::int32_t amount);
  void SubtractHardCurrency(std::int32_t amount);

  /// Raise a level by one up to 100, in memory only; true while a further upgrade is possible.
  bool IncreasePowerLevel();
  bool IncreaseBounceLevel();

  /// Back to the main menu after a shot.
  void Reset();

  /// Hides parts of the character menu while the camera flies between its views (the camera rig
  /// asks; the waits are in seconds).
  void HideCharacterMenuDuringCameraMove(float topBottomWait, float carouselWait, bool keepHiding);

  // --- catalogue operations ---
  void UpdateClothing();
  void UpdateFaces();
  void UpdateFootballs();
  std::shared_ptr<Coach> GetCoach(std::string_view n) const;
  void UnlockClothing(int index);
  void UnlockFace(int index);
  void UnlockFootball(int index);

  /// The canvas scaler whose width/height match weight start-up fits to the screen.
  CanvasScaler* scaler = nullptr;

 private:
  std::unique_ptr<Code::Game::PlayerData> LoadLocalPlayerData();
  std::unique_ptr<Code::Game::PlayerData> TemporaryProfileAfterFailedCopy(StoredSettings& store);
  /// Writes the profile to the store; counts and reports a failure.
  bool SaveLocally(Code::Game::PlayerData& data);
  void ShowNoticeOnce(bool& shown, std::string_view text);
  Routine ShowNotice(std::string text);
  void InitializeUI();
  Routine ConnectToBackend();
  void UpdateCurrencyContainers();
  void FitInterfaceToScreen();
  /// 32-bit two's-complement result of an amount change (no lower bound, no trap on overflow).
  static std::int32_t Wrapping(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }

  void LoadOwnedCardBackgrounds();

  int saveBatchDepth = 0;
  bool savePending = false;
  int saves = 0;
  float parabolaStartEndPointZ = 0;
  float startBallSpeed = 0;
  std::vector<Goal*> goals;
  int segmentsSpawned = 0;
  int failedSaves = 0;
  bool profileNotLoadedShown = false;
  bool notSavedShown = false;
  std::vector<std::string> notices;
};

}  // namespace Code::Game
