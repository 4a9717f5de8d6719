// The player profile: identity and looks, records and levels, currencies and unlock strings,
// settings and the double-score counters. One live instance, owned by the GameModel and
// changed in place by every part of the game; stored as one JSON document under "_playerData".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue.h"

class StoredSettings;

struct PlayerStatistics {
  std::int32_t Level = 1;
  std::int32_t TopDistance = 0;
  std::int32_t TopHeight = 0;
  std::int32_t TopSpeed = 0;
  std::int32_t Accuracy = 0;  // shots that ended in a goal
  std::int32_t PowerLevel = 1;
  std::int32_t BounceLevel = 1;
};

struct PlayerInventory {
  std::int32_t SoftCurrency = 0;
  std::int32_t HardCurrency = 0;
  std::string ClothingUnlockedData = "1000000000000000";
  std::string FootballUnlockedData = "1000000000000000";
  std::string FaceUnlockedData = "1000000000000000";
};

struct PlayerSettings {
  bool MusicOn = true;
  bool SoundEffectsOn = true;
  bool HapticsOn = true;
  std::int32_t Shots = 0;                     // kicks since the double-score offer was last shown
  std::int32_t ShotsTillNextDoubleScore = 2;  // kicks after which the offer is shown
  // The first game's hints, each gone once its action was done (absent in older documents).
  bool TapHintDone = false;    // the player has kicked
  bool SteerHintDone = false;  // the player has steered a flight
};

/// Starting values of a player as authored on the model; nothing reads them.
struct StartPlayerData {
  std::string Name;
  std::int32_t Level = 0;
  Code::Game::ECountry Country = Code::Game::ECountry::NL;
  std::int32_t TopDistance = 0, TopHeight = 0, TopSpeed = 0, Accuracy = 0;
  std::int32_t PowerLevel = 0, BounceLevel = 0, SoftCurrency = 0, HardCurrency = 0;
};

namespace Code::Game {

class GameModel;

/// The catalogue lists a document's asset references are resolved against (by asset name).
struct AssetRefs {
  const std::vector<std::shared_ptr<Coach>>* Coaches = nullptr;
  const std::vector<std::shared_ptr<PlayercardBackground>>* Backgrounds = nullptr;
};

class PlayerData {
 public:
  static constexpr std::string_view StoreKey = "_playerData";
  /// Where an unreadable document is kept so that no progress is silently thrown away (numbered
  /// copies after the first, see StoredSettings::KeepCopy).
  static constexpr std::string_view UnreadableKey = "_playerData.unreadable";
  /// Where a document is kept as read when a member of it could not be taken as stored (defaulted,
  /// cut or brought into range), before anything is saved over it.
  static constexpr std::string_view BackupKey = "_playerData.backup";
  /// Longest name and back number kept on read (in characters); the full text stays in the backup.
  static constexpr std::size_t MaxNameLength = 12;
  static constexpr std::size_t MaxBackNumberDigits = 2;
  /// Power and bounce levels are read into the range the level-ups allow: 99 is the last level an
  /// upgrade button sells, 100 the top level a level-up can still reach.
  static constexpr std::int32_t MinUpgradeLevel = 1;
  static constexpr std::int32_t MaxUpgradeLevel = 100;

  PlayerData() = default;

  std::string Name = "Player name";
  std::string BackNumber = "14";
  Code::Game::ECountry Country = Code::Game::ECountry::NL;
  std::shared_ptr<Code::Game::PlayercardBackground> PLayercardBG;
  std::shared_ptr<Code::Game::Coach> Coach;
  std::string SelectedBodyID = "body-1-Netherlands";
  std::string SelectedClothingID = "clothing-1-Netherlands";
  std::string SelectedBallID = "Old ball";
  bool IsNewlyCreated = false;
  PlayerStatistics Statistics;
  PlayerInventory Inventory;
  PlayerSettings Settings;

  /// Parses a stored document. Empty text yields none without an error; text that is not a JSON
  /// object, over 1 MB or nested deeper than 64 levels yields none and a description in `error`.
  /// Missing members keep their defaults and unknown members are ignored. A member that cannot be
  /// taken as stored is named in a warning and in `changed`: one of the wrong type or out of range
  /// takes its default (a whole-valued number such as 500.0 is an integer), names and back numbers
  /// are cut to their limits, levels are brought into 1..100, and unlock strings keep only '1' and
  /// '0' (anything else reads as locked, '0') and always own the default item (index 0).
  static std::unique_ptr<PlayerData> CreateFromJSON(std::string_view json,
                                                    const AssetRefs& assets = {},
                                                    std::string* error = nullptr,
                                                    std::vector<std::string>* changed = nullptr);
  /// The document: members in declaration order, indented; invalid UTF-8 is written as U+FFFD.
  std::string ToJson() const;

  /// Writes the document to the store it was loaded from (the same as SaveToJson). True when it
  /// reached the disk or is on its way there (see StoredSettings::SetString); a temporary profile
  /// is never written and gives false.
  bool Save();
  /// Saves and waits until the document is on the disk: true only once it is there. For a step
  /// that must not be taken before (a restore counts downloaded values as merged only then).
  bool SaveAndWait();
  /// Tells the profile which store and model it belongs to; set once by the load step. A
  /// temporary profile (the stored one could not be read) is played but never saved.
  void Attach(StoredSettings& store, GameModel* model, bool temporary = false);
  bool IsTemporary() const { return temporary; }

  /// Level = trunc(Bounce x 0.5) + trunc(Power x 0.5), or 100 at 99/99; then tells the model the
  /// profile changed (the cards show the level).
  void CalculateLevel();
  /// Tells the model the selected ball is set, so the scene's football takes its mesh and material
  /// (matched by name; nothing when no ball has that name).
  void SetCorrectBall();
  /// Shows only the selected face and clothing among the direct children of both footballer models.
  void SetCorrectClothing();

 private:
  bool SaveToJson();
  StoredSettings* store = nullptr;
  bool temporary = false;
  GameModel* model = nullptr;
};

/// The level formula on its own, for the profile and for tests.
std::int32_t LevelFor(std::int32_t powerLevel, std::int32_t bounceLevel);

}  // namespace Code::Game
