// The game's scene with the engine services it runs on: physics, haptics, audio, tweens, the
// interface, the leaderboard and the script player, each registered on the scene in the frame
// stage it belongs to, then the game scene itself. It picks the backends every run shares (the
// local ad network, silence behind the chosen audio output, a record of shares when no share
// sheet is given); the application adds a window and a renderer, tests and benchmarks use it as
// it is (headless). Services are declared after the scene so they go first; the scene's objects go
// last.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "content/game_scene.h"
#include "platform/audio.h"
#include "platform/backend_client.h"
#include "platform/haptics.h"
#include "platform/headless/recording_share_sheet.h"
#include "platform/leaderboard.h"
#include "platform/local/local_ad_network.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/script.h"
#include "platform/tween.h"
#include "platform/ui/system.h"

class Device;
class Input;
class StoredSettings;

struct GameWorldOptions {
  std::filesystem::path ContentDirectory;
  bool Headless = true;
  /// See GameSceneOptions::Sounds.
  ESoundMaking Sounds = ESoundMaking::AtOnce;
  /// The audio backend the application chose; none: silence (the headless device keeps timing).
  std::function<std::unique_ptr<AudioDevice>()> AudioOutput;
  /// Frames the world runs silent before AudioOutput opens (see AudioSystem); 0: it opens at once.
  int OpenAudioAfterFrames = 0;
  /// The haptics backend the application chose (the browser's vibration); none: the desktop's
  /// counting device.
  std::function<std::unique_ptr<HapticsDevice>()> HapticsOutput;
  /// Input stages that must run before the script player and the UI (the window's event poll).
  FrameStage* InputSource = nullptr;
  /// The main camera's width / height at start-up; 0 takes the input's screen.
  float Aspect = 0;
  /// Makes the backend client when a backend is configured (the application picks the
  /// transport); none: the game plays offline.
  std::function<std::unique_ptr<BackendClient>(Scene&)> MakeBackendClient;
  /// Overrides of the test ad network's content settings (the command line's --ads, --ads-delay).
  std::optional<ETestAdMode> AdMode;
  std::optional<float> AdLoadDelay;
  /// The share sheet the player's pictures are offered through (the window's desktop one); none:
  /// the world keeps a record of what was shared instead (headless runs and tests).
  ShareSheet* Share = nullptr;
};

class GameWorld {
 public:
  GameWorld(StoredSettings& settings, Device& device, Input& input,
            const GameWorldOptions& options);
  ~GameWorld();
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  Scene& GetScene() { return *scene; }
  const GameSceneRefs& Refs() const { return refs; }
  UISystem& UI() { return *ui; }
  ScriptPlayer& Script() { return *script; }
  Haptics& GetHaptics() { return *haptics; }
  AudioSystem& Audio() { return *audio; }
  PhysicsWorld& Physics() { return *physics; }
  /// The backend client, or nullptr when none is configured.
  BackendClient* Backend() { return backend.get(); }
  LocalAdNetwork& Ads() { return *ads; }
  /// What was shared, when the world records it (no share sheet was given); else nullptr.
  RecordingShareSheet* RecordedShares() { return recordedShares.get(); }

 private:
  std::unique_ptr<Scene> scene;
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<Haptics> haptics;
  std::unique_ptr<AudioSystem> audio;
  std::unique_ptr<Tweens> tweens;
  std::unique_ptr<UISystem> ui;
  std::unique_ptr<Leaderboard> leaderboard;
  std::unique_ptr<BackendClient> backend;
  std::unique_ptr<LocalAdNetwork> ads;
  std::unique_ptr<RecordingShareSheet> recordedShares;
  std::unique_ptr<ScriptPlayer> script;
  GameSceneRefs refs;
};
