// Assembles the game's one scene in code from content/: the controller and its references, every
// screen, the ball and its path, the tap, steering, audio, backend and camera singletons, the
// footballer models with their look variants, the cards and the road. Runs inside the scene's load
// mode, so every creation step sees the whole scene (the controller's start-up among them).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace Code::Game {
class GameController;
}
namespace Code::Game::Base {
class BaseUIController;
}
class Camera;  // the engine's camera component

struct GameSceneOptions {
  std::filesystem::path ContentDirectory;
  float Aspect = 9.0f / 16.0f;  // the main camera's width / height
  /// What the AdvertisementService starts the ad network with (content/ads.json).
  std::string AdGameId = "4817305";
  bool AdTestMode = true;
  /// Synthesize the sounds on a worker thread (the first frame does not wait for them); off where
  /// there are no threads (the browser) and in headless runs, which must repeat exactly.
  bool SoundsOnAWorker = false;
};

struct GameSceneRefs {
  Code::Game::GameController* Controller = nullptr;
  ::Camera* MainCamera = nullptr;
  /// Every screen and popup, in the order the controller initialises them.
  std::vector<Code::Game::Base::BaseUIController*> Screens;
};

/// Builds the scene and runs its creation steps (the controller's start-up included).
GameSceneRefs BuildGameScene(Scene& scene, const GameSceneOptions& options);
