#include "core/player_data.h"

#include "core/game_controller.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace Code::Game {

namespace {

/// Reads members into existing defaults; a member of the wrong type is named in a warning.
class DocumentReader {
 public:
  explicit DocumentReader(const Json& object, std::string path)
      : json(object), where(std::move(path)) {}

  template <class T>
  void Read(const char* key, T& field) const {
    const auto it = json.find(key);
    if (it == json.end()) return;
    if (!Fits<T>(*it)) {
      Debug::LogWarning("Player data: member \"" + where + key +
                        "\" has the wrong type; using its default");
      return;
    }
    field = it->template get<T>();
  }

  void ReadCountry(const char* key, ECountry& field) const {
    std::int32_t value = static_cast<std::int32_t>(field);
    Read(key, value);
    if (value < 0 || value >= CountryCount) {
      Debug::LogWarning("Player data: \"" + where + key + "\" = " + std::to_string(value) +
                        " is no country; using NL");
      value = 0;
    }
    field = static_cast<ECountry>(value);
  }

  /// An asset reference is {"name": "..."} or null; it is resolved by name in `list`.
  template <class T>
  void ReadAsset(const char* key, std::shared_ptr<T>& field,
                 const std::vector<std::shared_ptr<T>>* list) const {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return;
    const auto name = it->is_object() ? it->find("name") : it->end();
    if (!it->is_object() || name == it->end() || !name->is_string()) {
      Debug::LogWarning("Player data: member \"" + where + key +
                        "\" is not an asset reference; using none");
      return;
    }
    if (!list) return;
    for (const auto& asset : *list)
      if (asset->Name == name->template get<std::string>()) {
        field = asset;
        return;
      }
  }

  DocumentReader Child(const char* key) const {
    const auto it = json.find(key);
    if (it != json.end() && !it->is_object())
      Debug::LogWarning("Player data: member \"" + where + key +
                        "\" is not an object; using its defaults");
    return DocumentReader(it != json.end() && it->is_object() ? *it : Empty(), where + key + ".");
  }

 private:
  template <class T>
  static bool Fits(const Json& value) {
    if constexpr (std::is_same_v<T, bool>)
      return value.is_boolean();
    else if constexpr (std::is_same_v<T, std::string>)
      return value.is_string();
    else if constexpr (std::is_same_v<T, std::int32_t>)
      return value.is_number_integer() && value.template get<std::int64_t>() >= INT32_MIN &&
             value.template get<std::int64_t>() <= INT32_MAX;
    else
      return false;
  }
  static const Json& Empty() {
    static const Json empty = Json::object();
    return empty;
  }
  const Json& json;
  std::string where;
};

template <class T>
Json AssetReference(const std::shared_ptr<T>& asset) {
  return asset ? Json{{"name", asset->Name}} : Json(nullptr);
}

}  // namespace

std::unique_ptr<PlayerData> PlayerData::CreateFromJSON(std::string_view text,
                                                       const AssetRefs& assets,
                                                       std::string* error) {
  if (text.empty()) return nullptr;
  const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) {
    if (error) *error = document.is_discarded() ? "not valid JSON" : "not a JSON object";
    return nullptr;
  }

  auto data = std::make_unique<PlayerData>();
  const DocumentReader root(document, "");
  root.Read("Name", data->Name);
  root.Read("BackNumber", data->BackNumber);
  root.ReadCountry("Country", data->Country);
  root.ReadAsset("PLayercardBG", data->PLayercardBG, assets.Backgrounds);
  root.ReadAsset("Coach", data->Coach, assets.Coaches);
  root.Read("SelectedBodyID", data->SelectedBodyID);
  root.Read("SelectedClothingID", data->SelectedClothingID);
  root.Read("SelectedBallID", data->SelectedBallID);
  root.Read("IsNewlyCreated", data->IsNewlyCreated);

  const DocumentReader statistics = root.Child("Statistics");
  PlayerStatistics& s = data->Statistics;
  statistics.Read("Level", s.Level);
  statistics.Read("TopDistance", s.TopDistance);
  statistics.Read("TopHeight", s.TopHeight);
  statistics.Read("TopSpeed", s.TopSpeed);
  statistics.Read("Accuracy", s.Accuracy);
  statistics.Read("PowerLevel", s.PowerLevel);
  statistics.Read("BounceLevel", s.BounceLevel);

  const DocumentReader inventory = root.Child("Inventory");
  PlayerInventory& i = data->Inventory;
  inventory.Read("SoftCurrency", i.SoftCurrency);
  inventory.Read("HardCurrency", i.HardCurrency);
  inventory.Read("ClothingUnlockedData", i.ClothingUnlockedData);
  inventory.Read("FootballUnlockedData", i.FootballUnlockedData);
  inventory.Read("FaceUnlockedData", i.FaceUnlockedData);

  const DocumentReader settings = root.Child("Settings");
  PlayerSettings& p = data->Settings;
  settings.Read("MusicOn", p.MusicOn);
  settings.Read("SoundEffectsOn", p.SoundEffectsOn);
  settings.Read("HapticsOn", p.HapticsOn);
  settings.Read("Shots", p.Shots);
  settings.Read("ShotsTillNextDoubleScore", p.ShotsTillNextDoubleScore);
  return data;
}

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
                              {"ShotsTillNextDoubleScore", Settings.ShotsTillNextDoubleScore}};
  return document.dump(4);
}

void PlayerData::Attach(StoredSettings& settingsStore, GameController* owner) {
  store = &settingsStore;
  controller = owner;
}

void PlayerData::Save() { SaveToJson(); }

void PlayerData::SaveToJson() {
  if (!store) {
    Debug::LogWarning("PlayerData.Save: the profile has no store attached; nothing written");
    return;
  }
  store->SetString(StoreKey, ToJson());
}

std::int32_t LevelFor(std::int32_t powerLevel, std::int32_t bounceLevel) {
  if (bounceLevel >= 99 && powerLevel >= 99) return 100;
  // Each half is a 32-bit float product truncated toward zero on its own.
  return static_cast<std::int32_t>(static_cast<float>(bounceLevel) * 0.5f) +
         static_cast<std::int32_t>(static_cast<float>(powerLevel) * 0.5f);
}

void PlayerData::CalculateLevel() {
  Statistics.Level = LevelFor(Statistics.PowerLevel, Statistics.BounceLevel);
  if (controller) controller->UpdatePlayerCards();
}

void PlayerData::SetCorrectBall() {
  if (!controller) return;
  for (const auto& football : controller->Footballs) {
    if (football->Name != SelectedBallID) continue;
    controller->OnBallSelected(*football);
    return;
  }
}

void PlayerData::SetCorrectClothing() {
  if (!controller) return;
  for (Transform* model : {controller->PlayerModel, controller->PlayerCardPlayerModel}) {
    if (!model) continue;
    const Scene& scene = model->gameObject().scene();
    const int bodyLayer = scene.NameToLayer("Body");
    const int clothingLayer = scene.NameToLayer("Clothing");
    for (Transform* child : model->Children()) {
      GameObject& part = child->gameObject();
      if (bodyLayer >= 0 && part.Layer() == bodyLayer)
        part.SetActive(part.Name() == SelectedBodyID);
      else if (clothingLayer >= 0 && part.Layer() == clothingLayer)
        part.SetActive(part.Name() == SelectedClothingID);
    }
  }
}

}  // namespace Code::Game
