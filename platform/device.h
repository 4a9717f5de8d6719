// Facts about the device and the running player: platform, a stable installation identifier, data
// folders and the frame-pacing wishes the window backend reads each frame.
// The application owns one Device next to its StoredSettings; game code reads it from any frame
// step.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/settings.h"

enum class ERuntimePlatform { LINUX_PLAYER, WEB_PLAYER, ANDROID, IPHONE, EDITOR };

class Device {
 public:
  static constexpr const char* MissingServiceHint =
      "the application owns the Device; register it on the scene (app/game_world.cpp does)";
  /// The platform this binary was built for: WEB_PLAYER for the WebAssembly build, else
  /// LINUX_PLAYER.
  static ERuntimePlatform BuildPlatform();

  /// `settings` must outlive the Device; it holds the identifier and names the data folder.
  explicit Device(StoredSettings& settings, ERuntimePlatform platform = BuildPlatform());
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  /// 32 lower-case hex characters (128 random bits), made on first use and stored under
  /// UniqueIdentifierKey, so it stays the same for this installation across runs.
  const std::string& UniqueIdentifier();

  ERuntimePlatform Platform() const { return platform; }
  /// True while the game runs (the default); tools that load scenes without running them clear it.
  bool IsPlaying() const { return playing; }
  void SetPlaying(bool isPlaying) { playing = isPlaying; }
  /// True on phone platforms (ANDROID, IPHONE).
  bool IsMobile() const;

  /// Frames between buffer swaps that the window waits for: 0 = no vertical sync, 1 = every
  /// refresh.
  int VSyncCount = 1;
  /// Wished frames per second; -1 = the platform's default (the display's refresh rate on desktop).
  int TargetFrameRate = -1;

  /// The folder for data that must persist: the settings folder.
  std::filesystem::path PersistentDataPath() const;
  /// "cache" inside the data folder, for files that may be rebuilt; made on first call.
  std::filesystem::path TemporaryCachePath() const;

  static constexpr std::string_view UniqueIdentifierKey = "_deviceUniqueIdentifier";

 private:
  StoredSettings& settings;
  ERuntimePlatform platform;
  bool playing = true;
  std::string uniqueIdentifier;  // empty until first asked
  mutable bool cacheErrorLogged = false;
};
