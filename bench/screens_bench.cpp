// Frame cost of the game loop's screens, in the real game: a main-menu frame (tap bar, upgrade
// buttons, card, currency, the pulsing prompt) and a flight frame (in-game bar with its live
// distance, the small coach card with its live picture, a tap popup animating, the ball in play).
// Headless: the whole frame with the null renderer's planning (cameras, culling, UI batches).
// With LONGSHOT_BENCH_GL=1 on a display (xvfb-run), the same frames drawn by the GL renderer in a
// 540 x 960 window (Mesa's software renderer under Xvfb), swap included. Prints time per frame,
// draw calls, UI quads and the cameras that filmed a coach.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/game_controller.h"
#include "kick/ball.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_window.h"
#include "platform/headless/null_renderer.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "screens/coach_picture_cameras.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/ui_controller.h"
#include "tests/test_support.h"

namespace {

using Code::Game::GameController;

/// The game on a stored profile (no first-coach popup), with a renderer in the render stage.
class Game {
 public:
  explicit Game(bool gl) : settings(dir.Path()), device(settings) {
    Debug::SetEcho(false);
    Code::Game::PlayerData profile;
    settings.SetString(Code::Game::PlayerData::StoreKey, profile.ToJson());
    GameWorldOptions options;
    options.ContentDirectory = ContentDirectory();
    if (gl) {
      window = std::make_unique<GlfwWindow>(input, &device);
      auto renderer = std::make_unique<GlRenderer>();
      WindowSettings windowSettings;
      windowSettings.Width = 540;
      windowSettings.Height = 960;
      windowSettings.Resizable = false;
      if (!window->Create(windowSettings) || !renderer->Create()) {
        window.reset();
        return;
      }
      window->SetFramePacing(0, 100000);
      window->AttachRenderer(renderer.get());
      options.InputSource = window.get();
      options.Headless = true;  // no sound while measuring
      drawer = std::move(renderer);
    } else {
      input.SetScreenSize(1080, 1920);
      drawer = std::make_unique<NullRenderer>();
      drawer->SetScreenSize(1080, 1920);
    }
    world = std::make_unique<GameWorld>(settings, device, input, options);
    drawer->SetUIDrawList(&world->UI().DrawList());
    world->GetScene().AddStage(EFrameStage::RENDER, *drawer);
  }
  ~Game() {
    if (world) world->GetScene().RemoveStage(*drawer);
    world.reset();
    drawer.reset();
    window.reset();
    Debug::SetEcho(true);
  }

  bool Ready() const { return world != nullptr; }
  Scene& GetScene() { return world->GetScene(); }
  GameController& Controller() { return *world->Refs().Controller; }

  void Frame() {
    GetScene().RunFrame(1.0f / 60.0f);
    if (window) window->SwapBuffers();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  bool Click(const char* name) {
    Button* button = world->UI().FindButton(name);
    return button && world->UI().CanReceivePointer(*button) && button->Click();
  }
  /// Kicks and runs until the ball flies (the in-game bar has opened), then a second more.
  void Launch() {
    Click("perfectTapBtn");
    for (int i = 0; i < 600 && !Controller().InGameUIController->IsOpen(); ++i) Frame();
    Frames(60);
  }
  /// Collects a finished shot and waits on the main menu.
  void Collect() {
    for (int i = 0; i < 600 && !Click("retry"); ++i) Frame();
    Frames(40);
  }
  void Report(benchmark::State& state) {
    state.counters["draw_calls"] = drawer->DrawCalls();
    state.counters["ui_quads"] = static_cast<double>(world->UI().Stats().Quads);
    const auto* cameras = GetScene().FindObjectOfType<Code::Game::UI::CoachPictureCameras>();
    state.counters["coach_cameras"] = cameras ? cameras->ActiveCount() : 0;
  }

 private:
  TempDir dir;
  StoredSettings settings;
  Device device;
  Input input;
  std::unique_ptr<GlfwWindow> window;
  std::unique_ptr<Renderer> drawer;
  std::unique_ptr<GameWorld> world;
};

bool UseGl() {
  const char* flag = std::getenv("LONGSHOT_BENCH_GL");
  return flag && std::string(flag) == "1";
}

void MainMenuFrame(benchmark::State& state, bool gl) {
  Game game(gl);
  if (!game.Ready()) return state.SkipWithError("no window: run under xvfb-run");
  game.Frames(120);  // the menu has faded in and every glyph is cached
  for (auto _ : state) game.Frame();
  game.Report(state);
}

void FlightFrame(benchmark::State& state, bool gl) {
  Game game(gl);
  if (!game.Ready()) return state.SkipWithError("no window: run under xvfb-run");
  game.Frames(60);
  game.Launch();
  Code::Game::UI::UIController& popups = Code::Game::UI::UIController::Instance();
  for (auto _ : state) {
    if (Code::Game::Parabola::Ball::Instance().grounded || popups.LivePopupCount() == 0) {
      state.PauseTiming();
      if (Code::Game::Parabola::Ball::Instance().grounded) {
        game.Collect();
        game.Launch();
      }
      popups.ShowPopup("What a strike!");
      game.Frame();
      state.ResumeTiming();
    }
    game.Frame();
  }
  game.Report(state);
}

void BM_MainMenuFrame_Headless(benchmark::State& state) { MainMenuFrame(state, false); }
void BM_FlightFrame_Headless(benchmark::State& state) { FlightFrame(state, false); }
void BM_MainMenuFrame_GL(benchmark::State& state) {
  if (!UseGl()) return state.SkipWithError("set LONGSHOT_BENCH_GL=1 and run under xvfb-run");
  MainMenuFrame(state, true);
}
void BM_FlightFrame_GL(benchmark::State& state) {
  if (!UseGl()) return state.SkipWithError("set LONGSHOT_BENCH_GL=1 and run under xvfb-run");
  FlightFrame(state, true);
}

BENCHMARK(BM_MainMenuFrame_Headless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlightFrame_Headless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenuFrame_GL)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FlightFrame_GL)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
