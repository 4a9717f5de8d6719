#include "core/backend_service.h"

#include "platform/device.h"
#include "platform/log.h"

void BackendService::Initialize() { AuthenticateUsingDeviceID(); }

void BackendService::AuthenticateUsingDeviceID() {
  const Device* device = scene().Service<Device>();
  const ERuntimePlatform platform = device ? device->Platform() : Device::BuildPlatform();
  switch (platform) {
    case ERuntimePlatform::ANDROID:
    case ERuntimePlatform::IPHONE:
    case ERuntimePlatform::EDITOR:
      // The backend client is not part of this build yet: no request can be sent.
      Debug::Log("BackendService: no backend client in this build; playing offline");
      break;
    case ERuntimePlatform::LINUX_PLAYER:
    case ERuntimePlatform::WEB_PLAYER:
      break;  // platforms without a device login send nothing and stay logged out
  }
}

void BackendService::ConfigurePlayerData(Code::Game::PlayerData& playerData) {
  _player = &playerData;
}

void BackendService::SetPlayerStatistics(const Code::Game::PlayerData&) {}

void BackendService::SetPlayerInventory(const Code::Game::PlayerData&) {}
