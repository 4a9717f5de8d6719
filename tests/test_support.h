// Shared test helpers: a temporary folder that cleans itself up, and the game scene assembled on
// a fresh store with a chosen screen aspect, stepped by a fixed frame time.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "content/game_scene.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/haptics.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path; }

 private:
  std::filesystem::path path;
};

/// The game scene on a store in `folder`. Log lines of the start-up are kept in `Log`.
class GameSceneFixture {
 public:
  explicit GameSceneFixture(const std::filesystem::path& folder, float aspect = 9.0f / 16.0f);
  ~GameSceneFixture();

  /// Runs `seconds` of game time at 60 frames per second.
  void RunSeconds(float seconds);
  void RunFrames(int frames);

  LogCapture log;
  StoredSettings settings;
  Device device;
  Input input;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<Haptics> haptics;
  std::unique_ptr<AudioSystem> audio;
  GameSceneRefs refs;
};

/// Where the real content files are.
std::filesystem::path ContentDirectory();
