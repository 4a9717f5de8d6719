// AdvertisementService: starts the scene's ad network once, at its creation, with the game's
// seven-digit identifier and the test-mode flag from scene data. A singleton for the whole run;
// nothing is awaited and no result is examined (the offer buttons ask the network themselves).
#pragma once

#include <string>
#include <string_view>

#include "core/singleton.h"

class AdvertisementService : public Code::Game::Util::Singleton<AdvertisementService> {
 public:
  static constexpr std::string_view DefaultGameId = "4817305";

  AdvertisementService() : _gameId(DefaultGameId) {}
  /// `gameId` must be seven decimal digits; anything else is logged and the default is kept.
  explicit AdvertisementService(std::string_view gameId);

  const std::string& GameId() const { return _gameId; }
  /// Scene data: ask the network for test adverts only.
  bool _testMode = false;

  /// Initialises the network unless it already is; without a network only a warning is logged.
  void Initialize();

 protected:
  void OnCreate() override;

 private:
  const std::string _gameId;
};
