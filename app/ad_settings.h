// The ad network's authored settings (content/ads.json): the game identifier and test-mode flag
// the AdvertisementService starts the network with, and how the local test network behaves
// (mode, load delay, advert length). Read once while the game world is assembled.
#pragma once

#include <filesystem>
#include <string>

#include "platform/local/local_ad_network.h"

struct AdContent {
  std::string GameId = "4817305";
  bool TestMode = true;
  LocalAdSettings TestNetwork;
};

/// Reads `path`; a missing or bad file or entry is logged and keeps its default.
AdContent LoadAdContent(const std::filesystem::path& path);
