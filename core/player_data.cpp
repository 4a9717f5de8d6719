/*
 * Turns the stored JSON document into a live profile and back, and carries out the profile's
 * saves, level calculation and looks. Reading starts from a profile of defaults; one
 * DocumentReader for the root and one for each nested object overwrite what they can take, all
 * reporting to a single list of changed members. The profile that comes out has no store or model:
 * Attach must run before a save can write or a model event can be raised. Both public saves go
 * through SaveToJson, which writes the text ToJson builds under the same keys the reading looks
 * up.
 */
#include "core/player_data.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/game_model.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/stored_json.h"

namespace Code::Game {

namespace {

/// The first `limit` characters of UTF-8 text (a character is a lead byte and its continuations).
std::string FirstCharacters(const std::string& text, std::size_t limit) {
  // Only lead bytes count, so the cut falls just before the lead byte of the first character too
  // many and never splits one. With limit 2, "añb" (4 bytes, ñ taking two) is cut at byte 3 and
  // gives "añ".
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80 && characters++ == limit) return text.substr(0, i);
  }
  return text;
}

/// Reads members into existing defaults. Whatever cannot be taken as stored is named in a warning
/// and listed in `changed`.
class DocumentReader {
 public:
  // Keeps references to the object and to the list, so both must outlive the reader; only the path
  // is its own copy.
  DocumentReader(const Json& object, std::string path, std::vector<std::string>& changedMembers)
      : json(object), where(std::move(path)), changed(changedMembers) {}

  template <class T>
  void Read(const char* key, T& field) const {
    // A missing member returns without a warning, so documents written before a member existed
    // still load with its default. Take writes the field only when it succeeds, which is what
    // leaves the default in place after a failure.
    const auto it = json.find(key);
    if (it == json.end()) return;
    if (!Take(*it, field)) Changed(key, "has the wrong type or is out of range; using its default");
  }

  /// A string cut to `limit` characters; the full text stays in the backup copy.
  void ReadText(const char* key, std::string& field, std::size_t limit) const {
    Read(key, field);
    // The cut text is a prefix of the original, so equal byte sizes mean nothing was removed.
    std::string cut = FirstCharacters(field, limit);
    if (cut.size() == field.size()) return;
    Changed(key, "is longer than " + std::to_string(limit) + " characters; cut");
    field = std::move(cut);
  }

  void ReadLevel(const char* key, std::int32_t& field) const {
    Read(key, field);
    // A value of the wrong type has already been reported by Read and left the default, which is
    // in range, so it isn't reported again here. A stored 250 becomes 100 and a stored 0 becomes
    // 1.
    const std::int32_t kept =
        std::clamp(field, PlayerData::MinUpgradeLevel, PlayerData::MaxUpgradeLevel);
    if (kept == field) return;
    Changed(key, "= " + std::to_string(field) + " is outside " +
                     std::to_string(PlayerData::MinUpgradeLevel) + ".." +
                     std::to_string(PlayerData::MaxUpgradeLevel) + "; using " +
                     std::to_string(kept));
    field = kept;
  }

  /// Unlock strings hold '1' (unlocked) and '0'; any other byte reads as locked, and the default
  /// item is always owned.
  void ReadUnlocks(const char* key, std::string& field) const {
    Read(key, field);
    bool other = false;
    // Bad characters are replaced in place rather than removed, because an item's position in the
    // string is its index: "10x1" becomes "1001" and the last item stays unlocked.
    for (char& c : field)
      if (c != '0' && c != '1') {
        c = '0';
        other = true;
      }
    if (other) Changed(key, "holds characters other than 0 and 1; they read as locked");
    // Checked apart from the characters, so a string with both problems gives two warnings and its
    // key stands in the list twice.
    if (OwnDefaultItem(field)) Changed(key, "does not own the default item; it is owned");
  }

  void ReadCountry(const char* key, ECountry& field) const {
    // Read as a plain integer so that the range is checked before the value becomes an ECountry; a
    // wrong type keeps the country the field already had.
    std::int32_t value = static_cast<std::int32_t>(field);
    Read(key, value);
    if (value < 0 || value >= CountryCount) {
      Changed(key, "= " + std::to_string(value) + " is no country; using NL");
      value = 0;
    }
    field = static_cast<ECountry>(value);
  }

  /// An asset reference is {"name": "..."} or null; it is resolved by name in `list`.
  template <class T>
  void ReadAsset(const char* key, std::shared_ptr<T>& field,
                 const std::vector<std::shared_ptr<T>>* list) const {
    const auto it = json.find(key);
    // Null is what AssetReference writes for "none", so it is a normal value and not reported.
    if (it == json.end() || it->is_null()) return;
    // The end iterator only fills the place of a name when the value is no object; the next test
    // checks for an object first.
    const auto name = it->is_object() ? it->find("name") : it->end();
    if (!it->is_object() || name == it->end() || !name->is_string()) {
      Changed(key, "is not an asset reference; using none");
      return;
    }
    // Without a list the name can't be judged, so the field stays empty and nothing is reported.
    if (!list) return;
    for (const auto& asset : *list)
      if (asset->Name == name->template get<std::string>()) {
        field = asset;
        return;
      }
    Changed(key, "names no asset of the catalogue; using none");
  }

  DocumentReader Child(const char* key) const {
    const auto it = json.find(key);
    // A missing object gives quiet defaults. One of the wrong type is reported once, here; its
    // members are then looked up in an empty object and add no warnings of their own.
    const bool object = it != json.end() && it->is_object();
    if (it != json.end() && !object) Changed(key, "is not an object; using its defaults");
    // The path grows with each level, so a warning names "Statistics.PowerLevel" and not just
    // "PowerLevel".
    return DocumentReader(object ? *it : Empty(), where + key + ".", changed);
  }

 private:
  void Changed(const char* key, const std::string& what) const {
    Debug::LogWarning("Player data: member \"" + where + key + "\" " + what);
    changed.push_back(where + key);
  }

  static bool Take(const Json& value, bool& field) {
    if (!value.is_boolean()) return false;
    field = value.get<bool>();
    return true;
  }
  static bool Take(const Json& value, std::string& field) {
    if (!value.is_string()) return false;
    field = value.get<std::string>();
    return true;
  }
  /// Any whole-valued number in range: 500 and 500.0 are 500; 0.5, 1e10 and "5" are not integers.
  static bool Take(const Json& value, std::int32_t& field) {
    if (value.is_number_integer() || value.is_number_unsigned()) {
      // Unsigned values are compared as unsigned: read as signed, 18446744073709551615 would turn
      // into -1 and pass the range test.
      if (value.is_number_unsigned()
              ? value.get<std::uint64_t>() > INT32_MAX
              : value.get<std::int64_t>() < INT32_MIN || value.get<std::int64_t>() > INT32_MAX)
        return false;
      field = static_cast<std::int32_t>(value.get<std::int64_t>());
      return true;
    }
    if (!value.is_number_float()) return false;
    const double number = value.get<double>();
    // The range test is written as a negation so that NaN, for which both comparisons are false,
    // is refused too. It also comes before the cast, which is undefined for a double that doesn't
    // fit.
    if (!(number >= INT32_MIN && number <= INT32_MAX) || std::trunc(number) != number) return false;
    field = static_cast<std::int32_t>(number);
    return true;
  }
  static const Json& Empty() {
    // Static, because the reader returned by Child keeps a reference to it.
    static const Json empty = Json::object();
    return empty;
  }
  const Json& json;
  std::string where;
  std::vector<std::string>& changed;
};

template <class T>
Json AssetReference(const std::shared_ptr<T>& asset) {
  return asset ? Json{{"name", asset->Name}} : Json(nullptr);
}

}  // namespace

std::unique_ptr<PlayerData> PlayerData::CreateFromJSON(std::string_view text,
                                                       const AssetRefs& assets, std::string* error,
                                                       std::vector<std::string>* changed) {
  // Leaves `error` untouched, so a caller can tell "nothing stored" from "stored but unreadable".
  if (text.empty()) return nullptr;
  std::string reason;
  const std::optional<Json> parsed = StoredJson::Parse(text, &reason);
  if (!parsed || !parsed->is_object()) {
    if (error) *error = parsed ? "not a JSON object" : reason;
    return nullptr;
  }
  const Json& document = *parsed;

  // Takes the reports when the caller passes no list, so the readers always have one to write to.
  std::vector<std::string> members;
  auto data = std::make_unique<PlayerData>();
  const DocumentReader root(document, "", changed ? *changed : members);
  root.ReadText("Name", data->Name, MaxNameLength);
  root.ReadText("BackNumber", data->BackNumber, MaxBackNumberDigits);
  root.ReadCountry("Country", data->Country);
  root.ReadAsset("PLayercardBG", data->PLayercardBG, assets.Backgrounds);
  root.ReadAsset("Coach", data->Coach, assets.Coaches);
  root.Read("SelectedBodyID", data->SelectedBodyID);
  root.Read("SelectedClothingID", data->SelectedClothingID);
  root.Read("SelectedBallID", data->SelectedBallID);
  root.Read("IsNewlyCreated", data->IsNewlyCreated);

  const DocumentReader statistics = root.Child("Statistics");
  PlayerStatistics& s = data->Statistics;
  // Taken as stored, not worked out again from the two upgrade levels.
  statistics.Read("Level", s.Level);
  statistics.Read("TopDistance", s.TopDistance);
  statistics.Read("TopHeight", s.TopHeight);
  statistics.Read("TopSpeed", s.TopSpeed);
  statistics.Read("Accuracy", s.Accuracy);
  statistics.ReadLevel("PowerLevel", s.PowerLevel);
  statistics.ReadLevel("BounceLevel", s.BounceLevel);

  const DocumentReader inventory = root.Child("Inventory");
  PlayerInventory& i = data->Inventory;
  inventory.Read("SoftCurrency", i.SoftCurrency);
  inventory.Read("HardCurrency", i.HardCurrency);
  inventory.ReadUnlocks("ClothingUnlockedData", i.ClothingUnlockedData);
  inventory.ReadUnlocks("FootballUnlockedData", i.FootballUnlockedData);
  inventory.ReadUnlocks("FaceUnlockedData", i.FaceUnlockedData);

  const DocumentReader settings = root.Child("Settings");
  PlayerSettings& p = data->Settings;
  settings.Read("MusicOn", p.MusicOn);
  settings.Read("SoundEffectsOn", p.SoundEffectsOn);
  settings.Read("HapticsOn", p.HapticsOn);
  settings.Read("Shots", p.Shots);
  settings.Read("ShotsTillNextDoubleScore", p.ShotsTillNextDoubleScore);
  settings.Read("TapHintDone", p.TapHintDone);
  settings.Read("SteerHintDone", p.SteerHintDone);
  return data;
}

// Each key must match the one CreateFromJSON reads, letter for letter ("PLayercardBG" included): a
// key that differs counts as missing and silently loads the default. A new member needs a line in
// both.
std::string PlayerData::ToJson() const {
  Json document = Json::object();
  document["Name"] = Name;
  document["BackNumber"] = BackNumber;
  document["Country"] = static_cast<std::int32_t>(Country);
  document["PLayercardBG"] = AssetReference(PLayercardBG);
  document["Coach"] = AssetReference(Coach);
  document["SelectedBodyID"] = SelectedBodyID;
  document["SelectedClothingID"] = SelectedClothingID;
  document["SelectedBallID"] = SelectedBallID;
  document["IsNewlyCreated"] = IsNewlyCreated;
  document["Statistics"] = Json{{"Level", Statistics.Level},
                                {"TopDistance", Statistics.TopDistance},
                                {"TopHeight", Statistics.TopHeight},
                                {"TopSpeed", Statistics.TopSpeed},
                                {"Accuracy", Statistics.Accuracy},
                                {"PowerLevel", Statistics.PowerLevel},
                                {"BounceLevel", Statistics.BounceLevel}};
  document["Inventory"] = Json{{"SoftCurrency", Inventory.SoftCurrency},
                               {"HardCurrency", Inventory.HardCurrency},
                               {"ClothingUnlockedData", Inventory.ClothingUnlockedData},
                               {"FootballUnlockedData", Inventory.FootballUnlockedData},
                               {"FaceUnlockedData", Inventory.FaceUnlockedData}};
  document["Settings"] = Json{{"MusicOn", Settings.MusicOn},
                              {"SoundEffectsOn", Settings.SoundEffectsOn},
                              {"HapticsOn", Settings.HapticsOn},
                              {"Shots", Settings.Shots},
                              {"ShotsTillNextDoubleScore", Settings.ShotsTillNextDoubleScore},
                              {"TapHintDone", Settings.TapHintDone},
                              {"SteerHintDone", Settings.SteerHintDone}};
  return StoredJson::Dump(document, 4);
}

void PlayerData::Attach(StoredSettings& settingsStore, GameModel* owner, bool isTemporary) {
  // Both pointers are borrowed, so the store and the model must outlive the profile's use of them.
  store = &settingsStore;
  model = owner;
  temporary = isTemporary;
}

bool PlayerData::Save() { return SaveToJson(); }

// The wait is reached only after a successful SaveToJson, which also guarantees that `store` is
// set.
bool PlayerData::SaveAndWait() { return SaveToJson() && store->WaitUntilSaved(StoreKey); }

bool PlayerData::SaveToJson() {
  if (temporary) return false;  // never over the stored profile it stands in for
  if (!store) {
    Debug::LogWarning("PlayerData.Save: the profile has no store attached; nothing written");
    return false;
  }
  return store->SetString(StoreKey, ToJson());
}

std::int32_t LevelFor(std::int32_t powerLevel, std::int32_t bounceLevel) {
  // Without this case 99 and 99 would give 49 + 49 = 98, because each half loses its fraction.
  // Below it, 7 and 7 give 3 + 3 = 6.
  if (bounceLevel >= 99 && powerLevel >= 99) return 100;
  // Each half is a 32-bit float product truncated toward zero on its own.
  return static_cast<std::int32_t>(static_cast<float>(bounceLevel) * 0.5f) +
         static_cast<std::int32_t>(static_cast<float>(powerLevel) * 0.5f);
}

void PlayerData::CalculateLevel() {
  // Changes memory only; storing the new level takes a separate save.
  Statistics.Level = LevelFor(Statistics.PowerLevel, Statistics.BounceLevel);
  if (model) model->NotifyProfileChanged();
}

void PlayerData::SetCorrectBall() {
  // Raised only when the catalogue has the selected ball, so listeners can count on
  // SelectedFootball() returning one.
  if (model && model->SelectedFootball()) model->BallSelected.Invoke();
}

void PlayerData::SetCorrectClothing() {
  if (!model) return;
  for (Transform* footballer : {model->PlayerModel, model->PlayerCardPlayerModel}) {
    if (!footballer) continue;
    const Scene& scene = footballer->gameObject().scene();
    const int bodyLayer = scene.NameToLayer("Body");
    const int clothingLayer = scene.NameToLayer("Clothing");
    for (Transform* child : footballer->Children()) {
      GameObject& part = child->gameObject();
      // A negative layer counts as not found and its group is left alone. Otherwise exactly the
      // parts bearing the selected name are shown, so an ID that matches no part hides that whole
      // layer. Children on other layers keep their state.
      if (bodyLayer >= 0 && part.Layer() == bodyLayer)
        part.SetActive(part.Name() == SelectedBodyID);
      else if (clothingLayer >= 0 && part.Layer() == clothingLayer)
        part.SetActive(part.Name() == SelectedClothingID);
    }
  }
}

}  // namespace Code::Game
