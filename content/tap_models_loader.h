// Loads the tap bar's zones and the four tap models from content/tap_models.json. Bad entries are
// reported with file, line and key and skipped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kick/tap_model.h"

using Code::Game::TimedTap::TapZone;
class ContentFile;

struct TapContent {
  std::vector<TapZone> Zones;
  std::vector<Code::Game::TimedTap::TimedTapModel> Models;
};

TapContent LoadTapContent(const std::filesystem::path& file);
TapContent ParseTapContent(const ContentFile& file);
