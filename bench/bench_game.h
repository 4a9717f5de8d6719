// The real game for benchmarks: on a stored profile (the main menu) or a fresh one (the first-coach
// popup), headless with the null renderer's planning or drawn by the GL renderer in a 540 x 960
// window that never paces (benchmarks measure cost). Shared by the benchmark programs.
#pragma once

#include <functional>
#include <memory>

#include "game/game_controller.h"
#include "kick/ball.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_window.h"
#include "platform/headless/null_renderer.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "screens/in_game_ui_controller.h"
#include "tests/test_support.h"

class BenchGame {
 public:
  struct Options {
    bool Gl = false;
    bool StoredProfile = true;  // false: a first start, with the first-coach popup
    int Width = 540, Height = 960;
    /// What a bench keeps in the store and sets in the world's options before the game starts.
    std::function<void(StoredSettings&, GameWorldOptions&)> Prepare = nullptr;
  };

  explicit BenchGame(const Options& options)
      : settings(dir.Path(), ESettingsWrites::ON_A_WORKER), device(settings) {
    Debug::SetEcho(false);
    if (options.StoredProfile) {
      Code::Game::PlayerData profile;
      settings.SetString(Code::Game::PlayerData::StoreKey, profile.ToJson());
    }
    GameWorldOptions world;
    world.ContentDirectory = ContentDirectory();
    if (options.Prepare) options.Prepare(settings, world);
    if (options.Gl) {
      window = std::make_unique<GlfwWindow>(input, &device);
      auto renderer = std::make_unique<GlRenderer>();
      WindowSettings windowSettings;
      windowSettings.Width = options.Width;
      windowSettings.Height = options.Height;
      windowSettings.Resizable = false;
      if (!window->Create(windowSettings) || !renderer->Create()) {
        window.reset();
        return;
      }
      window->SetUnpaced(true);
      window->AttachRenderer(renderer.get());
      world.InputSource = window.get();
      world.Headless = true;                   // no sound while measuring
      world.Sounds = ESoundMaking::OnAWorker;  // made as the game makes them
      drawer = std::move(renderer);
    } else {
      input.SetScreenSize(1080, 1920);
      drawer = std::make_unique<NullRenderer>();
      drawer->SetScreenSize(1080, 1920);
    }
    gameWorld = std::make_unique<GameWorld>(settings, device, input, world);
    drawer->SetUIDrawList(&gameWorld->UI().DrawList());
    gameWorld->GetScene().AddStage(EFrameStage::RENDER, *drawer);
  }
  ~BenchGame() {
    if (gameWorld) gameWorld->GetScene().RemoveStage(*drawer);
    gameWorld.reset();
    drawer.reset();
    window.reset();
    Debug::SetEcho(true);
  }
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  bool Ready() const { return gameWorld != nullptr; }
  Scene& GetScene() { return gameWorld->GetScene(); }
  GameWorld& World() { return *gameWorld; }
  Renderer& Drawer() { return *drawer; }
  Code::Game::GameController& Controller() { return *gameWorld->Refs().Controller; }
  bool BallAtRest() { return Code::Game::Parabola::Ball::Instance().grounded; }

  void Frame() {
    GetScene().RunFrame(1.0f / 60.0f);
    if (window) window->SwapBuffers();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  /// Clicks a button the way a tap at its centre would reach it.
  bool Click(const char* name) {
    Button* button = gameWorld->UI().FindButton(name);
    return button && gameWorld->UI().CanReceivePointer(*button) && button->Click();
  }
  /// Kicks and runs until the ball flies (the in-game bar has opened), then a second more.
  void Launch() {
    Click("perfectTapBtn");
    for (int i = 0; i < 600 && !Controller().InGameUIController->IsOpen(); ++i) Frame();
    Frames(60);
  }
  /// Runs until the shot has ended and the game-over screen is up (at most 40 s of game time).
  void FinishShot() {
    for (int i = 0; i < 2400 && !BallAtRest(); ++i) Frame();
  }
  /// Collects a finished shot and waits on the main menu.
  void Collect() {
    for (int i = 0; i < 600 && !Click("retry"); ++i) Frame();
    Frames(40);
  }

 private:
  TempDir dir;
  StoredSettings settings;
  Device device;
  Input input;
  std::unique_ptr<GlfwWindow> window;
  std::unique_ptr<Renderer> drawer;
  std::unique_ptr<GameWorld> gameWorld;
};
