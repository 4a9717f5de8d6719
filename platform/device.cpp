/*
 * Answers which platform the game runs on, what identifies this installation and where its files
 * go, with the stored settings behind the last two. The identifier is looked up in memory, then in
 * the settings, and is generated only when neither holds a well-formed one. Folder paths are
 * worked out from the settings folder on each call.
 */
#include "platform/device.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <system_error>

#include "platform/log.h"

namespace {
bool IsIdentifier(std::string_view text) {
  if (text.size() != 32) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string MakeIdentifier() {
  uint32_t words[4] = {};
  try {
    // The OS entropy source (getrandom natively, crypto.getRandomValues in the browser).
    std::random_device device;
    for (uint32_t& word : words) word = static_cast<uint32_t>(device());
  } catch (const std::exception& error) {
    // No entropy source: the clock still separates installations well enough for an identifier.
    Debug::LogWarning(std::string("Device: no random source (") + error.what() +
                      "); the identifier is made from the clock");
    // seed_seq keeps 32 bits of each value, so both 64-bit clock counts go in as a low and a high
    // half; generate then mixes all four into every word.
    const auto now =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const auto ticks =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{static_cast<uint32_t>(now), static_cast<uint32_t>(now >> 32),
                       static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
    seed.generate(std::begin(words), std::end(words));
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  // The highest four bits come first and leading zeros stay: 0x2A gives "0000002a". Four words
  // therefore make exactly the 32 characters IsIdentifier accepts.
  for (const uint32_t word : words)
    for (int shift = 28; shift >= 0; shift -= 4) text += hex[(word >> shift) & 0xF];
  return text;
}
}  // namespace

ERuntimePlatform Device::BuildPlatform() {
#ifdef __EMSCRIPTEN__
  return ERuntimePlatform::WEB_PLAYER;
#else
  return ERuntimePlatform::LINUX_PLAYER;
#endif
}

Device::Device(StoredSettings& settings_, ERuntimePlatform platform_)
    : settings(settings_), platform(platform_) {}

const std::string& Device::UniqueIdentifier() {
  // A settled identifier is never empty, so empty means not looked up yet.
  if (!uniqueIdentifier.empty()) return uniqueIdentifier;
  if (settings.HasKey(UniqueIdentifierKey)) {
    std::string stored = settings.GetString(UniqueIdentifierKey);
    if (IsIdentifier(stored)) {
      uniqueIdentifier = std::move(stored);
      return uniqueIdentifier;
    }
    Debug::LogWarning("Device: the stored identifier \"" + stored +
                      "\" is not 32 lower-case hex characters; making a new one");
  }
  // Reached with no stored value or a malformed one, which the new identifier then replaces in the
  // settings.
  uniqueIdentifier = MakeIdentifier();
  settings.SetString(UniqueIdentifierKey, uniqueIdentifier);
  return uniqueIdentifier;
}

bool Device::IsMobile() const {
  return platform == ERuntimePlatform::ANDROID || platform == ERuntimePlatform::IPHONE;
}

std::filesystem::path Device::PersistentDataPath() const { return settings.Folder(); }

std::filesystem::path Device::TemporaryCachePath() const {
  std::filesystem::path cache = settings.Folder() / "cache";
  std::error_code error;
  // A cache folder that already exists is not an error here.
  if (settings.IsPersistent())
    std::filesystem::create_directories(cache, error);
  else  // never make a stray folder when the data folder itself is unusable (or was not given)
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  // Logs the failure once per Device, however often the path is asked for.
  if (error && !cacheErrorLogged) {
    cacheErrorLogged = true;
    Debug::LogError("Device: cannot make the cache folder " + cache.string() + " (" +
                    error.message() + ")");
  }
  // The path is returned even when the folder could not be made, so callers must expect opening
  // files there to fail.
  return cache;
}
