// Loads the item catalogue from content/catalogue.json into the six lists the GameController holds.
// A bad entry is reported with file, line and key and skipped (or takes defaults for optional
// keys).
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "core/catalogue.h"

class ContentFile;

struct CatalogueLists {
  std::vector<std::shared_ptr<Code::Game::Coach>> Coaches;
  std::vector<std::shared_ptr<Code::Game::Country>> Countries;
  std::vector<std::shared_ptr<Code::Game::Football>> Footballs;
  std::vector<std::shared_ptr<Code::Game::Clothing>> Clothes;
  std::vector<std::shared_ptr<Code::Game::Face>> Bodies;
  std::vector<std::shared_ptr<Code::Game::PlayercardBackground>> PlayercardBackgrounds;
};

/// Reads the catalogue file; an unreadable file gives empty lists (logged).
CatalogueLists LoadCatalogue(const std::filesystem::path& file);
CatalogueLists ParseCatalogue(const ContentFile& file);
