// The running game: owns the settings store, the device, the input, the window and renderer (or
// the null renderer headless) and the game world; runs the frame loop until the run's end (time,
// frames, the window closing or the script's end), then writes what the command line asked for.
#pragma once

#include <memory>

#include "app/command_line.h"
#include "app/game_world.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/json.h"
#include "platform/render.h"
#include "platform/settings.h"

class GlfwWindow;
class ShareSheet;

class Application {
 public:
  explicit Application(const CommandLine& commandLine);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// False when the window or the script could not be set up (the reason is logged).
  bool IsReady() const { return ready; }
  /// Plays until the run's end; returns the process exit code.
  int Run();
  /// Ends a run whose process leaves next: waits for what is still being saved and closes the
  /// window with its GL context, so the driver finishes its own work (it writes the shaders it
  /// compiled to its cache). What is left is only memory, which the process's end frees faster
  /// than taking the world apart piece by piece; destroying the application afterwards is safe.
  void CloseForExit();

  /// The state written by --dump-state: the live profile, the screens, the ball, the last shot.
  Json DumpState() const;

 private:
  bool ShouldStop(long long frames) const;
  /// A headless run given only a script ends once it has played out and no shot is in play.
  bool ScriptHasPlayedOut(double time) const;
  /// 3 for a headless run whose profile could not be loaded or whose saves failed, else 0.
  int ProgressExitCode() const;
  static constexpr double MaxShotSeconds = 300;
  bool WriteScreenshot() const;
  /// Writes the --dump-state file whole or not at all (a reader never sees half of it).
  bool WriteStateDump() const;
  /// Opens the window and its renderer here while the world is built on a worker; false (the
  /// reason logged) when no window could be opened.
  bool OpenWindowWhileTheWorldBuilds(GameWorldOptions worldOptions);

  CommandLine options;
  StoredSettings settings;
  Device device;
  Input input;
  std::unique_ptr<ShareSheet> share;   // the desktop's, in a window run
  std::unique_ptr<GlfwWindow> window;  // destroyed after the renderer
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<GameWorld> world;
  bool ready = true;
};
