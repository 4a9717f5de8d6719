// The running game: owns the engine services (settings store, device, input, scene and its
// stages), assembles the game scene and runs the frame loop until the run's end (time, frames or
// the window closing), then writes what the command line asked for (state dump, screenshot).
#pragma once

#include <memory>

#include "app/command_line.h"
#include "content/game_scene.h"
#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/json.h"
#include "platform/scene.h"
#include "platform/settings.h"

class Application {
 public:
  explicit Application(const CommandLine& commandLine);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// Plays until the run's end; returns the process exit code.
  int Run();
  /// One frame of `delta` seconds.
  void Step(float delta);

  Scene& GameScene() { return *scene; }
  const GameSceneRefs& Refs() const { return refs; }
  /// The state written by --dump-state: the live profile, the screens, the ball.
  Json DumpState() const;

 private:
  bool ShouldStop(long long frames) const;

  CommandLine options;
  StoredSettings settings;
  Device device;
  Input input;
  std::unique_ptr<Scene> scene;
  // Services of the scene: made after it and destroyed before it.
  std::unique_ptr<Haptics> haptics;
  std::unique_ptr<AudioSystem> audio;
  GameSceneRefs refs;
};
