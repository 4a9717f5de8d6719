// BackendService: mirrors the profile to the online backend (device login, player statistics,
// key-value user data). A singleton that registers at creation; the GameController starts the
// login at start-up and every save uploads while logged in. Until the backend client lands, and on
// platforms that send no login (desktop, web), the service stays not logged in.
#pragma once

#include <string>

#include "core/player_data.h"
#include "core/singleton.h"

class BackendService : public Code::Game::Util::Singleton<BackendService> {
 public:
  BackendService() : _titleId("LS7Q2") {}

  const std::string& ID() const { return _id; }
  bool IsAuthenticated() const { return isAuthenticated; }

  /// Configures the client and sends the device login for this platform.
  void Initialize();
  void AuthenticateUsingDeviceID();
  /// Upload the local profile, or restore a fresh one from the backend (after a successful login).
  void ConfigurePlayerData(Code::Game::PlayerData& playerData);
  void SetPlayerStatistics(const Code::Game::PlayerData& player);
  void SetPlayerInventory(const Code::Game::PlayerData& playerData);

  const std::string& TitleId() const { return _titleId; }

 protected:
  void OnCreate() override { Singleton::OnCreate(); }

 private:
  const std::string _titleId;
  bool isAuthenticated = false;
  std::string _id;
  Code::Game::PlayerData* _player = nullptr;
};
