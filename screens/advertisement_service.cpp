/*
 * Settles the game identifier during construction, so that the creation hook hands the scene's ad
 * network seven digits whatever the caller passed.
 */
#include "screens/advertisement_service.h"

#include <algorithm>

#include "platform/ads.h"
#include "platform/log.h"

namespace {
// A plain range test: an empty string, a sign or a space fails.
bool IsGameId(std::string_view id) {
  return id.size() == 7 &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string CheckedGameId(std::string_view id) {
  if (IsGameId(id)) return std::string(id);
  Debug::LogWarning("AdvertisementService: the game identifier \"" + std::string(id) +
                    "\" is not seven digits; using " +
                    std::string(AdvertisementService::DefaultGameId));
  return std::string(AdvertisementService::DefaultGameId);
}
}  // namespace

AdvertisementService::AdvertisementService(std::string_view gameId)
    : _gameId(CheckedGameId(gameId)) {}

void AdvertisementService::OnCreate() {
  Singleton::OnCreate();
  Initialize();
}

void AdvertisementService::Initialize() {
  AdNetwork* network = scene().TryService<AdNetwork>();
  if (!network) {
    Debug::LogWarning(
        "AdvertisementService: this scene has no ad network; offers stay unavailable");
    return;
  }
  // Once the network is initialised a repeat call does nothing, so _testMode has to be set before
  // the first one.
  if (!network->IsInitialized()) network->Initialize(_gameId, _testMode);
}
