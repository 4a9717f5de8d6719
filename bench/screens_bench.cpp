// Frame cost of the game loop's screens, in the real game: a main-menu frame (tap bar, upgrade
// buttons, card, currency, the pulsing prompt) and a flight frame (in-game bar with its live
// distance, the small coach card with its live picture, a tap popup animating, the ball in play).
// Headless: the whole frame with the null renderer's planning (cameras, culling, UI batches).
// With LONGSHOT_BENCH_GL=1 on a display (xvfb-run), the same frames drawn by the GL renderer in a
// 540 x 960 window (Mesa's software renderer under Xvfb), swap included, never paced. Prints time
// per frame, draw calls, UI quads and the cameras that filmed a coach.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_game.h"
#include "game/game_controller.h"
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

/// The benchmark's game with the figures it reports.
class Game : public BenchGame {
 public:
  explicit Game(bool gl) : BenchGame({.Gl = gl}) {}
  void Report(benchmark::State& state) {
    state.counters["draw_calls"] = Drawer().DrawCalls();
    state.counters["ui_quads"] = static_cast<double>(World().UI().Stats().Quads);
    const auto* cameras = GetScene().FindObjectOfType<Code::Game::UI::CoachPictureCameras>();
    state.counters["coach_cameras"] = cameras ? cameras->ActiveCount() : 0;
  }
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
