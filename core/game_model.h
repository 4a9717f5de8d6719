// GameModel: the game's state below the shot and the screens. It owns the live profile and the
// catalogue lists, loads the profile at start-up and saves it (locally, and to the backend while
// logged in), and offers the currency operations, the level-ups and the unlocks. It knows no
// screen: what changed is told through its events, which the game controller (game/) passes on to
// the views. One per scene, on the controller's object; the kick reaches it through
// GameModel::Instance(), screens through the Model their base is given. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue.h"
#include "core/player_data.h"
#include "core/singleton.h"
#include "platform/event.h"
#include "platform/math.h"
#include "platform/routine.h"

class StoredSettings;
class Transform;

namespace Code::Game {

class GameModel : public Util::Singleton<GameModel> {
 public:
  // --- editor data (set by the scene assembly before the scene's creation steps run) ---
  ::StartPlayerData StartPlayerData;
  /// The footballer models the profile's looks dress: the one on the road and the card's.
  Transform* PlayerModel = nullptr;
  Transform* PlayerCardPlayerModel = nullptr;

  // --- code: LoadProfile ---
  std::unique_ptr<Code::Game::PlayerData> PlayerData;

  // --- catalogue (content/catalogue.json) ---
  std::vector<std::shared_ptr<PlayercardBackground>> PlayercardBackgrounds;
  std::vector<std::shared_ptr<Country>> Countries;
  std::vector<std::shared_ptr<Coach>> Coaches;
  std::vector<std::shared_ptr<Football>> Footballs;
  std::vector<std::shared_ptr<Face>> Bodies;
  std::vector<std::shared_ptr<Clothing>> Clothes;

  // --- one-shot requests to the currency displays: set by whoever asks (colour first), cleared by
  // the first display that flashes ---
  bool FlashSoftCurrency = false;
  bool FlashHardCurrency = false;
  Color FlashColor;

  // --- events: the controller listens and refreshes the views ---
  /// The profile changed in what the player cards show (after every save, a level or a record).
  /// This is where every view that shows the profile is told to refresh.
  Event ProfileChanged;
  /// A currency operation changed an amount (after its save).
  Event CurrencyChanged;
  /// The selected ball was set or loaded: SelectedFootball() is the one to show.
  Event BallSelected;
  /// A notice for the player, raised the frame after it arose: NoticeBeingRaised() is its text.
  Event NoticeRaised;
  /// The player's coach was chosen (or confirmed at start-up): the coach card shows it.
  Event CoachChosen;

  /// Start-up: loads the profile (or makes and saves a new one; an unreadable one is kept aside
  /// and played on a temporary profile) and the owned card backgrounds.
  void LoadProfile();

  /// Saves locally (a failed save is logged, shown once and tried again at the next save) and
  /// uploads while logged in, then raises ProfileChanged; a temporary profile is neither saved
  /// nor uploaded. The store's writer may finish the save later: its failure is counted and shown
  /// in the first frame after it is known.
  void SavePlayerData();
  /// Raises ProfileChanged without saving (a record or level changed in memory).
  void NotifyProfileChanged() { ProfileChanged.Invoke(); }
  /// The profile was changed from outside the game's own flows (a restore merged downloaded
  /// values into it): the catalogue's flags, the worn looks and the player level follow it, and
  /// BallSelected, CurrencyChanged and ProfileChanged are raised so every view shows it again.
  void OnProfileReplaced();
  /// Saves of the profile that did not reach the disk since start-up (known so far).
  int FailedSaves() const { return failedSaves; }
  /// How many times the profile was written since start-up (diagnostics and tests).
  int SaveCount() const { return saves; }
  /// The notices shown to the player since start-up (each at most once).
  const std::vector<std::string>& Notices() const { return notices; }
  /// The text of the notice NoticeRaised is announcing (empty outside it).
  const std::string& NoticeBeingRaised() const { return noticeBeingRaised; }
  static constexpr std::string_view ProfileNotLoadedNotice =
      "Your progress can't be loaded right now";
  static constexpr std::string_view ProgressNotSavedNotice =
      "Your progress isn't being saved right now";
  static constexpr std::string_view ProfileNotLoadedLog =
      "Player data: the stored profile could not be read; playing on a temporary profile that is "
      "never saved over it";

  /// Holds back SavePlayerData while it lives and saves once at its end if anything asked to, so
  /// changes made together (an unlock and its payment) reach the store in one write.
  class SaveBatch {
   public:
    explicit SaveBatch(GameModel& model);
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

   private:
    GameModel& model;
  };

  /// Stored-settings key of the card backgrounds the player owns: a JSON array of their names.
  static constexpr std::string_view OwnedCardBackgroundsKey = "_ownedCardBackgrounds";
  /// Marks `background` owned and remembers it under OwnedCardBackgroundsKey.
  void OwnCardBackground(PlayercardBackground& background);

  // --- currency operations: change, save, raise CurrencyChanged; no balance check ---
  void AddSoftCurrency(std::int32_t amount);
  void AddHardCurrency(std::int32_t amount);
  void SubtractSoftCurrency(std::int32_t amount);
  void SubtractHardCurrency(std::int32_t amount);

  /// Raise a level by one up to 100, in memory only; true while a further upgrade is possible.
  bool IncreasePowerLevel();
  bool IncreaseBounceLevel();

  // --- catalogue operations ---
  /// Refresh the items' Unlocked flags from the profile's unlock strings.
  void UpdateClothing();
  void UpdateFaces();
  void UpdateFootballs();
  std::shared_ptr<Coach> GetCoach(std::string_view n) const;
  /// Unlock the item at `index` of an unlock string, then save.
  void UnlockClothing(int index);
  void UnlockFace(int index);
  void UnlockFootball(int index);
  /// The catalogue's ball of the profile's SelectedBallID (matched by name); none when no ball has
  /// that name.
  std::shared_ptr<Football> SelectedFootball() const;
  /// Makes `football` the selected ball (in memory) and raises BallSelected.
  void SelectBall(const Football& football);
  /// Makes `coach` the player's coach, saves and raises CoachChosen; without a coach it only logs
  /// a warning.
  void ChooseCoach(const std::shared_ptr<Coach>& coach);

 protected:
  /// Takes in the failures of saves the store's writer has finished since the last frame.
  void Update() override { TakeFailedSaves(); }

 private:
  std::unique_ptr<Code::Game::PlayerData> LoadLocalPlayerData();
  std::unique_ptr<Code::Game::PlayerData> TemporaryProfileAfterFailedCopy(StoredSettings& store);
  /// Writes the profile to the store; counts and reports a failure known by then.
  bool SaveLocally(Code::Game::PlayerData& data);
  /// Counts, logs and shows (once) the profile's failed writes the store reports that were not
  /// counted yet.
  void TakeFailedSaves();
  void ShowNoticeOnce(bool& shown, std::string_view text);
  Routine RaiseNotice(std::string text);
  void LoadOwnedCardBackgrounds();
  void ChangeCurrency(std::int32_t& amount, std::int64_t by);

  int saveBatchDepth = 0;
  bool savePending = false;
  int saves = 0;
  int failedSaves = 0;
  int storeFailuresTaken = 0;  // of the profile's key, as the store counts them
  StoredSettings* profileStore = nullptr;
  bool profileNotLoadedShown = false;
  bool notSavedShown = false;
  std::vector<std::string> notices;
  std::string noticeBeingRaised;
};

}  // namespace Code::Game
