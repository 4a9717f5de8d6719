#include "content/game_world.h"

#include "platform/camera.h"
#include "platform/device.h"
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
  haptics = std::make_unique<Haptics>(*scene);
  audio = std::make_unique<AudioSystem>(*scene, AudioSystemSettings{options.Headless});
  tweens = std::make_unique<Tweens>(*scene);
  ui = std::make_unique<UISystem>(*scene, input);
  leaderboard = std::make_unique<Leaderboard>(*scene, settings);

  GameSceneOptions sceneOptions;
  sceneOptions.ContentDirectory = options.ContentDirectory;
  sceneOptions.Aspect = options.Aspect > 0 ? options.Aspect : input.Aspect();
  refs = BuildGameScene(*scene, sceneOptions);
}

// Services go before the scene they are registered on (members are destroyed in reverse order).
GameWorld::~GameWorld() = default;
