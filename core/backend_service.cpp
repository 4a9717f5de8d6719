/*
 * Logs the device in to the backend and then either uploads the local profile or restores the
 * stored one into it. Initialize starts the login, and its result tells ConfigurePlayerData which
 * way to go, so the login has to be answered first. A restore downloads statistics and inventory
 * separately; each handler merges its part, saves the profile, and then marks that part done. The
 * parts still to come are kept both in memory and as a stored flag, so an interrupted restore
 * resumes at a later start. While a restore runs, the upload methods send nothing.
 */
#include "core/backend_service.h"

#include "core/backend_merge.h"
#include "platform/backend_wire.h"
#include "platform/device.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/settings.h"

// Looked up afresh on each call. Null means there is no backend, and callers test for it and do
// nothing, which is how the game plays offline.
BackendClient* BackendService::Client() const { return scene().TryService<BackendClient>(); }

void BackendService::Initialize() {
  BackendClient* client = Client();
  if (!client) {
    Debug::Log("BackendService: no backend configured; playing offline");
    return;
  }
  // A title id already set on the client wins over this service's own. It has to be in place
  // before the login below is sent.
  if (client->TitleId.empty()) client->TitleId = _titleId;
  AuthenticateUsingDeviceID();
}

std::string BackendService::ReturnMobileId() {
  Device* device = scene().TryService<Device>();
  // Without a Device service the id is an empty string.
  return device ? device->UniqueIdentifier() : std::string();
}

std::string BackendService::GetKeyChainId() { return ReturnMobileId(); }

void BackendService::AuthenticateUsingDeviceID() {
  BackendClient* client = Client();
  if (!client) return;
  const Device* device = scene().TryService<Device>();
  // The Device service's answer comes first; the platform of the build is only the fallback when
  // no such service exists.
  const ERuntimePlatform platform = device ? device->Platform() : Device::BuildPlatform();
  // Both callbacks hold a plain this, so the service has to exist still when the answer arrives.
  const auto onSuccess = [this](const BackendLoginResult& result) { OnLoginSuccess(result); };
  const auto onFailure = [this](const BackendError& error) { OnLoginFailure(error); };
  switch (platform) {
    case ERuntimePlatform::ANDROID:
      client->LoginWithDevice(EDeviceKind::ANDROID, ReturnMobileId(), true, onSuccess, onFailure);
      break;
    case ERuntimePlatform::IPHONE:
      client->LoginWithDevice(EDeviceKind::IOS, ReturnMobileId(), true, onSuccess, onFailure);
      break;
    case ERuntimePlatform::EDITOR: {
      // A development id set on the client takes the place of the device's own, so an editor
      // session can log in under a chosen account.
      const std::string custom =
          client->DevelopmentCustomId().empty() ? ReturnMobileId() : client->DevelopmentCustomId();
      client->LoginWithDevice(EDeviceKind::CUSTOM, custom, true, onSuccess, onFailure);
      break;
    }
    case ERuntimePlatform::LINUX_PLAYER:
    case ERuntimePlatform::WEB_PLAYER:
      break;  // platforms without a device login send nothing and stay logged out
  }
}

void BackendService::OnLoginSuccess(const BackendLoginResult& result) {
  // ConfigurePlayerData reads this flag to choose between restoring and uploading, and
  // GetPlayerInventory sends the id stored next to it.
  _isNewDevice = result.NewlyCreated;
  _id = result.PlayerId;
  isAuthenticated = true;
}

void BackendService::OnLoginFailure(const BackendError& error) {
  isAuthenticated = false;
  Debug::LogError("BackendService: " + error.GenerateErrorReport());
}

// --- direction -----------------------------------------------------------------------------------

std::optional<BackendService::RestoreParts> BackendService::UnfinishedRestore() const {
  // None is returned only without a store or when the key is absent. A key that is there but
  // unreadable still counts as an unfinished restore.
  StoredSettings* store = scene().TryService<StoredSettings>();
  if (!store || store->Status(RestorePendingKey) == StoredSettings::EStatus::ABSENT)
    return std::nullopt;
  // A flag that cannot be read, or an older one ("1"), counts as both: merging again loses
  // nothing (at worst a currency is counted twice, in the player's favour).
  const std::string text = store->GetString(RestorePendingKey);
  // FinishRestoreStep writes these same words: "statistics inventory" sets both parts, "inventory"
  // only the second. An older "1" matches neither word, so the default RestoreParts is returned
  // below.
  RestoreParts parts{text.find("statistics") != std::string::npos,
                     text.find("inventory") != std::string::npos};
  return parts.Any() ? parts : RestoreParts{};
}

void BackendService::ConfigurePlayerData(Code::Game::PlayerData& playerData) {
  // The pointer is kept for the download handlers, which run later, so the profile has to outlive
  // the restore.
  _player = &playerData;
  const std::optional<RestoreParts> unfinishedRestore = UnfinishedRestore();
  // A restore needs an account that existed before this login, and either a fresh local profile or
  // a flag from an earlier start. An established profile without a flag goes on to the uploads
  // below.
  if (!_isNewDevice && (playerData.IsNewlyCreated || unfinishedRestore)) {
    // A fresh profile has merged nothing yet, whatever a flag left behind says.
    StartRestore(playerData.IsNewlyCreated ? RestoreParts{} : *unfinishedRestore);
    return;
  }
  if (unfinishedRestore) {
    StoredSettings* store = scene().TryService<StoredSettings>();
    // The account was made by this login: there is nothing left on the backend to restore.
    Debug::LogWarning(
        "BackendService: an unfinished restore was flagged but the account is new; "
        "uploading the local profile");
    // Left in place, the flag would start a restore at a later login, when the account no longer
    // counts as new, and would add the currencies uploaded below to themselves.
    store->DeleteKey(RestorePendingKey);
  }
  SetPlayerStatistics(playerData);
  SetPlayerInventory(*_player);
}

void BackendService::StartRestore(RestoreParts parts) {
  // Set before the downloads are requested, because FinishRestoreStep and both handlers return at
  // once while it is false.
  restoring = true;
  pending = parts;
  Debug::Log("BackendService: restoring the profile from the backend");
  FinishRestoreStep();  // writes the flag down before anything is asked for
  if (pending.Statistics) GetPlayerStatistics();
  if (pending.Inventory) GetPlayerInventory();
}

// Called once at the start and again after each merged part. The stored text shrinks with the
// work: "statistics inventory", then for instance "inventory", and once nothing is pending the key
// is deleted.
void BackendService::FinishRestoreStep() {
  if (!restoring) return;
  StoredSettings* store = scene().TryService<StoredSettings>();
  if (pending.Any()) {
    // Kept until both downloads are merged: a start that finds it merges the rest, never uploads.
    if (store)
      store->SetString(RestorePendingKey, std::string(pending.Statistics ? "statistics " : "") +
                                              (pending.Inventory ? "inventory" : ""));
    return;
  }
  // From here on uploads go through again. Nothing is uploaded by this step itself.
  restoring = false;
  if (store) store->DeleteKey(RestorePendingKey);
  Debug::Log("BackendService: the profile is restored from the backend");
}

// Uploading halfway through a restore could replace backend values that have not been merged yet.
// A failed download leaves restoring set, so uploads stay held back for the rest of the session.
bool BackendService::HoldsBackUpload(const char* what) const {
  if (!restoring) return false;
  Debug::Log(std::string("BackendService: restore pending; ") + what + " not uploaded");
  return true;
}

// --- uploads -------------------------------------------------------------------------------------

void BackendService::SetPlayerStatistics(const Code::Game::PlayerData& player) {
  const PlayerStatistics& s = player.Statistics;
  // MergeStatistics looks for these exact names, so a name changed here has to change there too.
  // "level_player" is sent but not read back.
  SendStatistics({{"top_distance", s.TopDistance},
                  {"top_height", s.TopHeight},
                  {"top_speed", s.TopSpeed},
                  {"top_accuracy", s.Accuracy},
                  {"level_power", s.PowerLevel},
                  {"level_bounce", s.BounceLevel},
                  {"level_player", s.Level}});
}

void BackendService::SetPlayerStatistics(const std::string& name, int value) {
  SendStatistics({{name, value}});
}

void BackendService::SendStatistics(const std::vector<StatisticValue>& statistics) {
  BackendClient* client = Client();
  // The single-value and the whole-profile upload both pass through here, so this one check holds
  // back both during a restore.
  if (!client || HoldsBackUpload("statistics")) return;
  client->UpdatePlayerStatistics(
      statistics, [] { Debug::Log("BackendService: statistics updated"); },
      [](const BackendError& error) {
        // A failure is only logged; the values remain in the local profile.
        Debug::Log("BackendService: statistics not updated: " + error.GenerateErrorReport());
      });
}

void BackendService::SetPlayerInventory(const Code::Game::PlayerData& playerData) {
  BackendClient* client = Client();
  if (!client || HoldsBackUpload("inventory")) return;
  const PlayerInventory& inventory = playerData.Inventory;
  // These keys are the ones MergeUserData knows. Currencies go out as plain decimal text, the form
  // ParseDecimalInt32 accepts on the way back.
  std::map<std::string, std::string> data = {
      {"currency_soft", std::to_string(inventory.SoftCurrency)},
      {"currency_hard", std::to_string(inventory.HardCurrency)},
      {"unlocked_clothing", inventory.ClothingUnlockedData},
      {"unlocked_football", inventory.FootballUnlockedData},
      {"unlocked_faces", inventory.FaceUnlockedData}};
  // The boards show the shirt name and the flag. A name stored before the boards' character rules
  // (which the name field now keeps to) is not sent: the server would refuse the whole upload.
  if (BackendWire::IsBoardName(playerData.Name))
    data.emplace(BackendWire::NameKey, playerData.Name);
  else
    Debug::LogWarning(
        "BackendService: the player's name holds characters a board cannot show; "
        "it is not uploaded");
  const std::string_view country = Code::Game::CountryCodeName(playerData.Country);
  // A country without a code is left out of the upload instead of being sent as an empty value.
  if (!country.empty()) data.emplace(BackendWire::CountryKey, country);
  client->UpdateUserData(
      data, [this] { SetInventorySuccess(); },
      [this](const BackendError& error) { OnLoginFailure(error); });
}

void BackendService::SetInventorySuccess() { Debug::Log("BackendService: inventory updated"); }

// --- downloads -----------------------------------------------------------------------------------

void BackendService::GetPlayerStatistics() {
  if (BackendClient* client = Client())
    client->GetPlayerStatistics(
        [this](const std::vector<StatisticValue>& result) { HandlePlayerStatistics(result); },
        [](const BackendError& error) {
          // The part stays pending and its flag stays stored, so a later start asks for it again.
          Debug::Log("BackendService: statistics not downloaded: " + error.GenerateErrorReport());
        });
}

void BackendService::HandlePlayerStatistics(const std::vector<StatisticValue>& result) {
  if (!_player) return;
  // Drops an answer that comes outside a restore or after this part has been merged.
  if (!restoring || !pending.Statistics) return;
  Code::Game::MergeStatistics(*_player, result);
  // Only what is on the device counts as merged; otherwise the next start merges it again.
  if (!_player->SaveAndWait()) return;
  pending.Statistics = false;
  FinishRestoreStep();
  // Raised once for each merged part, after the flag has been rewritten. The two answers may come
  // in either order, so a listener may see a profile whose other half is still to be merged.
  ProfileMerged.Invoke();
}

void BackendService::GetPlayerInventory() {
  // The request carries the player id stored at login.
  if (BackendClient* client = Client())
    client->GetUserData(
        _id,
        [this](const std::map<std::string, UserDataRecord>& result) {
          HandlePlayerInventory(result);
        },
        [](const BackendError& error) {
          Debug::Log("BackendService: user data not downloaded: " + error.GenerateErrorReport());
        });
}

void BackendService::HandlePlayerInventory(const std::map<std::string, UserDataRecord>& result) {
  if (!_player) return;
  // This guard matters most for currencies, which are added: with 200 on the backend and 50 earned
  // locally, a second merge would turn 250 into 450.
  if (!restoring || !pending.Inventory) return;
  Code::Game::MergeUserData(*_player, result);
  // Saved before the flag is rewritten: a crash between the two merges it again at the next
  // start, which can only add to the player's coins.
  if (!_player->SaveAndWait()) return;
  pending.Inventory = false;
  // Deletes the flag if the statistics are already merged; otherwise it rewrites it as "statistics
  // ".
  FinishRestoreStep();
  ProfileMerged.Invoke();
}

// --- key chain -----------------------------------------------------------------------------------

KeyChainData KeyChainData::CreateFromJSON(const std::string& jsonString) {
  KeyChainData data;
  // The last argument turns exceptions off, so malformed text gives a discarded document, which is
  // tested next.
  const Json document = Json::parse(jsonString, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    Debug::LogWarning("KeyChainData: the text is not a JSON object; the record stays empty");
    return data;
  }
  // A field that is missing or not a string keeps its default, and the other one is still read.
  if (const auto it = document.find("userId"); it != document.end() && it->is_string())
    data.userId = it->get<std::string>();
  if (const auto it = document.find("uuid"); it != document.end() && it->is_string())
    data.uuid = it->get<std::string>();
  return data;
}
