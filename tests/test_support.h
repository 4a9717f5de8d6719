// Shared test helpers: a temporary folder that cleans itself up, and the game world (the scene with
// its headless services) on a fresh store with a chosen screen shape, stepped by a fixed frame
// time.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/game_world.h"
#include "platform/device.h"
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

/// The game on a store in `folder`; the start-up's log lines are kept in `log`.
class GameSceneFixture {
 public:
  /// `configure` may change the world's options (the test ad network's mode, say) before it is
  /// built; `platform` is the device's (EDITOR logs in to a configured backend).
  explicit GameSceneFixture(const std::filesystem::path& folder, float aspect = 9.0f / 16.0f,
                            const std::function<void(GameWorldOptions&)>& configure = {},
                            ERuntimePlatform platform = Device::BuildPlatform());
  ~GameSceneFixture();

  /// Runs `seconds` of game time at 60 frames per second. While backend requests are under way
  /// the frames keep to real time, as a headless run does, so waits on the server mean what they
  /// say.
  void RunSeconds(float seconds);
  void RunFrames(int frames);

  LogCapture log;
  StoredSettings settings;
  Device device;
  Input input;
  std::unique_ptr<GameWorld> world;
  Scene* scene = nullptr;
  Haptics* haptics = nullptr;
  GameSceneRefs refs;
};

/// Where the real content files are.
std::filesystem::path ContentDirectory();

/// What a shell command printed on its standard output (add " 2>&1" for its errors too) and its
/// status as pclose gives it (-1 when it could not be started).
struct CommandRun {
  std::string Output;
  int Status = -1;
  /// The exit code; -1 when the command did not exit by itself (a signal, or never started).
  int ExitCode() const;
};
CommandRun RunAndCapture(const std::string& command);
