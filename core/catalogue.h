// The item catalogue: coaches, countries, footballs, clothing, faces and player-card backgrounds.
// Authored content (content/catalogue.json), loaded once at start and owned by the GameModel's
// lists; shared and read-only at run time apart from the `Unlocked` flags. Each entry also carries
// the look that content code draws it with (colours, pattern), so art stays data.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/texture.h"

class Mesh;
class Material;
class RenderTexture;

namespace Code::Game {

/// Country codes; the value is what the profile stores.
enum class ECountry : std::int32_t {
  NL,
  AU,
  BE,
  CR,
  CZ,
  DEN,
  EN,
  FIN,
  FR,
  GE,
  HU,
  IT,
  MAC,
  PL,
  POR,
  RU,
  SC,
  SL,
  SP,
  SWE,
  SWI,
  TU,
  UKR,
  WA,
};
inline constexpr int CountryCount = 24;

/// The code a country goes by in content and on the game server's boards ("NL", "SWE", ...).
std::string_view CountryCodeName(ECountry country);
/// The country of a code; none for an unknown one.
std::optional<ECountry> CountryFromCode(std::string_view code);

/// How content code draws an item: up to three colours and a named pattern ("plain", "stripes",
/// ...).
struct ItemLook {
  Color Primary = Color::White();
  Color Secondary = Color::White();
  Color Tertiary = Color::White();
  std::string Pattern = "plain";
};

struct Coach {
  std::string Name;
  std::string BodyID;
  std::string ClothingID;
  bool Unlocked = false;
  bool UseSoftCurrency = true;
  std::int32_t Cost = 0;
  std::shared_ptr<::Texture> Texture;
  std::shared_ptr<::RenderTexture> renderTexture;
  ItemLook Look;
};

struct Country {
  ECountry CountryCode = ECountry::NL;
  std::string Name;
  std::shared_ptr<::Texture> Texture;       // the flag
  std::shared_ptr<::Texture> SmallTexture;  // the flag on the main menu's small card
  bool UseSoftCurrency = true;
  bool Unlocked = true;
  std::int32_t Cost = 0;
  ItemLook Look;  // flag colours; Pattern names the flag layout ("h3", "v3", "cross", ...)
};

struct Football {
  std::string Name;
  bool UseSoftCurrency = true;
  std::int32_t Cost = 0;
  bool Unlocked = false;  // copied from the football unlock string by UpdateFootballs
  std::shared_ptr<::Material> Material;
  std::shared_ptr<::Mesh> Mesh;
  std::shared_ptr<::Texture> Texture;
  std::int32_t UnlockedDataIndex = 0;
  ItemLook Look;
};

struct Clothing {
  std::string ID;
  bool UseSoftCurrency = true;
  std::string Name;
  std::int32_t Cost = 0;
  bool Unlocked = false;  // copied from the clothing unlock string by UpdateClothing
  std::shared_ptr<::Texture> Texture;
  std::int32_t UnlockedDataIndex = 0;
  ItemLook Look;
};

struct Face {
  std::string ID;
  std::string Name;
  bool UseSoftCurrency = true;
  std::int32_t Cost = 0;
  bool Unlocked = false;  // copied from the face unlock string by UpdateFaces
  std::shared_ptr<::Texture> Texture;
  std::int32_t UnlockedDataIndex = 0;
  ItemLook Look;  // skin, hair, eyes
};

struct PlayercardBackground {
  std::string Name;
  bool UseSoftCurrency = true;
  std::int32_t Cost = 0;
  bool Unlocked = false;  // authored; set in memory when bought, not stored
  std::shared_ptr<::Texture> Texture;
  ItemLook Look;
};

/// True when position `index` of `unlockString` is '1'. A position past the end counts as locked.
bool IsUnlockedAt(const std::string& unlockString, int index);
/// Sets position `index` to '1', first padding a short string with '0' up to it.
void UnlockAt(std::string& unlockString, int index);
/// The default item (index 0: the kit, face and ball a new player wears) is always owned: sets
/// position 0 to '1'. True when the string had to change.
bool OwnDefaultItem(std::string& unlockString);

}  // namespace Code::Game
