// BackendService: mirrors the profile to the game server (device login, seven player statistics,
// key-value user data). A singleton that registers at creation; the GameController starts the
// login at start-up and every save uploads while logged in. A fresh profile on a device whose
// account exists is restored instead: each download is merged into the profile without losing what
// was played since the fresh start (core/backend_merge.h). Until both downloads have been merged
// (in this run or a later one: the stored settings name the ones still to come) saves do not
// upload, so a half-done restore never overwrites the account. Handlers run on the main thread
// (frame step 1). Without a backend client (none configured) nothing is sent.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/player_data.h"
#include "core/singleton.h"
#include "platform/backend_client.h"
#include "platform/event.h"

class BackendService : public Code::Game::Util::Singleton<BackendService> {
 public:
  BackendService() : _titleId("LS7Q2") {}

  const std::string& ID() const { return _id; }
  bool IsAuthenticated() const { return isAuthenticated; }
  /// True while a restore's downloads have not both been merged (saves do not upload then).
  bool IsRestorePending() const { return restoring; }

  /// Configures the client and sends the device login for this platform.
  void Initialize();
  void AuthenticateUsingDeviceID();
  /// The platform's unique identifier of this device.
  std::string ReturnMobileId();
  /// Upload the local profile, or restore a fresh one from the backend (after a successful login).
  void ConfigurePlayerData(Code::Game::PlayerData& playerData);
  void SetPlayerStatistics(const Code::Game::PlayerData& player);
  void SetPlayerStatistics(const std::string& name, int value);
  void SetPlayerInventory(const Code::Game::PlayerData& playerData);

  const std::string& TitleId() const { return _titleId; }

  /// Raised when downloaded values have been merged into the profile and saved (each download of
  /// a restore): whatever shows the profile must show it again.
  Event ProfileMerged;

  /// Stored-settings key that is set while a restore from the backend is unfinished. Its value
  /// names the downloads still to merge ("statistics inventory"); any other value counts as both.
  static constexpr std::string_view RestorePendingKey = "_backendRestorePending";

 protected:
  void OnCreate() override { Singleton::OnCreate(); }

 private:
  BackendClient* Client() const;
  std::string GetKeyChainId();
  void OnLoginSuccess(const BackendLoginResult& result);
  void OnLoginFailure(const BackendError& error);
  void SendStatistics(const std::vector<StatisticValue>& statistics);
  void GetPlayerStatistics();
  void HandlePlayerStatistics(const std::vector<StatisticValue>& result);
  void SetInventorySuccess();
  void GetPlayerInventory();
  void HandlePlayerInventory(const std::map<std::string, UserDataRecord>& result);
  /// Which downloads a restore still has to merge.
  struct RestoreParts {
    bool Statistics = true;
    bool Inventory = true;
    bool Any() const { return Statistics || Inventory; }
  };
  /// The parts an unfinished restore left, or none when no restore is flagged.
  std::optional<RestoreParts> UnfinishedRestore() const;
  void StartRestore(RestoreParts parts);
  /// Writes down what is left of the restore (the flag goes once nothing is).
  void FinishRestoreStep();
  bool HoldsBackUpload(const char* what) const;

  const std::string _titleId;
  bool isAuthenticated = false;
  std::string _id;
  Code::Game::PlayerData* _player = nullptr;
  bool _isNewDevice = false;
  bool restoring = false;
  RestoreParts pending;
};

/// Records kept for the device key chain; no operation of the game uses them.
struct KeyChain {};

struct KeyChainData {
  std::string userId;
  std::string uuid;
  /// Reads "userId" and "uuid" from a JSON object; members that are missing or not strings stay
  /// empty (unreadable text logs a warning and gives an empty record).
  static KeyChainData CreateFromJSON(const std::string& jsonString);
};
