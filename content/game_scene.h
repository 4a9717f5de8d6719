// Assembles the game's one scene in code from content/: the controller and its references, every
// screen, the ball and its path, the tap, steering, audio, backend and camera singletons, the
// footballer models with their look variants, the cards and the road. Runs inside the scene's load
// mode, so every creation step sees the whole scene (the controller's start-up among them).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "content/sounds.h"
#include "platform/scene.h"

namespace Code::Game {
class GameController;
class GameModel;
class Road;
}  // namespace Code::Game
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
  /// How the sounds are made: at once for headless runs, which must repeat exactly; on a worker
  /// or over frames where the first frame should not wait for them (the browser has no threads).
  ESoundMaking Sounds = ESoundMaking::AtOnce;
};

struct GameSceneRefs {
  Code::Game::GameController* Controller = nullptr;
  Code::Game::GameModel* Model = nullptr;
  Code::Game::Road* Road = nullptr;
  ::Camera* MainCamera = nullptr;
  /// Every screen and popup, in the order the controller initialises them.
  std::vector<Code::Game::Base::BaseUIController*> Screens;
};

/// Builds the scene and runs its creation steps (the controller's start-up included).
GameSceneRefs BuildGameScene(Scene& scene, const GameSceneOptions& options);
