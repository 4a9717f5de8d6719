#include "app/game_world.h"

#include "app/ad_settings.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/headless/silent_audio.h"
#include "platform/input.h"
#include "platform/settings.h"

GameWorld::GameWorld(StoredSettings& settings, Device& device, Input& input,
                     const GameWorldOptions& options)
    : scene(std::make_unique<Scene>()) {
  scene->SetService(&settings);
  scene->SetService(&device);
  input.RegisterOn(*scene);
  // Frame step 1 in this order: Input's frame begins, the window's events, the script, audio's
  // clock, then the UI's routing (each service places its own stage).
  if (options.InputSource)
    scene->AddStage(EFrameStage::INPUT, *options.InputSource, StageOrder::Source);
  script = std::make_unique<ScriptPlayer>(*scene, input);
  physics = std::make_unique<PhysicsWorld>(*scene);
  haptics = options.HapticsOutput ? std::make_unique<Haptics>(*scene, options.HapticsOutput())
                                  : std::make_unique<Haptics>(*scene);
  audio = std::make_unique<AudioSystem>(
      *scene, options.AudioOutput ? options.AudioOutput() : nullptr,
      std::make_unique<SilentAudioDevice>(), options.OpenAudioAfterFrames);
  tweens = std::make_unique<Tweens>(*scene);
  ui = std::make_unique<UISystem>(*scene, input);
  leaderboard = std::make_unique<Leaderboard>(*scene, settings);
  // Its stage follows the UI's in frame step 1: results land after this frame's input.
  if (options.MakeBackendClient) backend = options.MakeBackendClient(*scene);
  AdContent adContent = LoadAdContent(options.ContentDirectory / "ads.json");
  if (options.AdMode) adContent.TestNetwork.Mode = *options.AdMode;
  if (options.AdLoadDelay) adContent.TestNetwork.LoadDelay = *options.AdLoadDelay;
  ads = std::make_unique<LocalAdNetwork>(*scene, adContent.TestNetwork);
  if (!options.Share) recordedShares = std::make_unique<RecordingShareSheet>();
  scene->SetService<ShareSheet>(options.Share ? options.Share : recordedShares.get());

  GameSceneOptions sceneOptions;
  sceneOptions.ContentDirectory = options.ContentDirectory;
  sceneOptions.Aspect = options.Aspect > 0 ? options.Aspect : input.Aspect();
  sceneOptions.AdGameId = adContent.GameId;
  sceneOptions.AdTestMode = adContent.TestMode;
  sceneOptions.Sounds = options.Sounds;
  refs = BuildGameScene(*scene, sceneOptions);
}

// Services go before the scene they are registered on (members are destroyed in reverse order).
GameWorld::~GameWorld() = default;
