// Frame cost of the game loop's screens, in the real game: a main-menu frame (tap bar, upgrade
// buttons, card, currency, the pulsing prompt) and a flight frame (in-game bar with its live
// distance, the small coach card with its live picture, a tap popup animating, the ball in play).
// Headless: the whole frame with the null renderer's planning (cameras, culling, UI batches).
// With LONGSHOT_BENCH_GL=1 on a display (xvfb-run), the same frames drawn by the GL renderer in a
// 540 x 960 window (Mesa's software renderer under Xvfb), swap included, never paced. Prints time
// per frame, draw calls, UI quads and the cameras that filmed a coach. The board's opening from the
// page kept in the store (fifty best rows and the player's eleven; its game server unreachable, as
// offline): each iteration's time is the worst frame from the tap until the sheet has slid in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_game.h"
#include "game/game_controller.h"
#include "kick/ball.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_window.h"
#include "platform/headless/null_renderer.h"
#include "platform/httplib/http_backend_client.h"
#include "platform/json.h"
#include "platform/leaderboard.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "screens/board_ui_controller.h"
#include "screens/coach_picture_cameras.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/ui_controller.h"
#include "tests/support/board_pages.h"
#include "tests/test_support.h"

namespace {

using Code::Game::GameController;

/// The benchmark's game with the figures it reports.
class Game : public BenchGame {
 public:
  explicit Game(bool gl) : BenchGame({.Gl = gl}) {}
  explicit Game(const Options& options) : BenchGame(options) {}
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

/// Keeps an all-time page of 61 rows, read a minute ago, and points the game at a game server no
/// one answers at.
void KeepBoardPage(StoredSettings& store, GameWorldOptions& world) {
  const BoardPage page = SampleBoardPage(EBoardPeriod::ALL_TIME);
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  store.SetString(Leaderboard::OnlineKeyFor(Leaderboard::DistanceBoard, page.Period),
                  Json{{"fetched_at", now - 60}, {"page", Json::parse(page.ToJson())}}.dump());
  BackendClientSettings backend;
  backend.Url = "http://127.0.0.1:9";
  backend.DevelopmentCustomId = "bench-device";
  world.MakeBackendClient = [backend](Scene& scene) -> std::unique_ptr<BackendClient> {
    return std::make_unique<HttpBackendClient>(scene, backend);
  };
}

void BoardOpening(benchmark::State& state, bool gl) {
  Game game(BenchGame::Options{.Gl = gl, .Prepare = KeepBoardPage});
  if (!game.Ready()) return state.SkipWithError("no window: run under xvfb-run");
  game.Frames(120);
  const auto& board = *game.Controller().BoardUIController;
  // The tap, the frame that fills the rows, the backdrop's fade and the sheet's slide.
  const int openingFrames =
      static_cast<int>((Code::Game::UI::BoardUIController::SlideTime + 0.1f) * 60) + 2;
  double first = 0, worstOfAll = 0;
  for (auto _ : state) {
    if (!game.Click("board")) return state.SkipWithError("the board button cannot be tapped");
    double worst = 0;
    for (int i = 0; i < openingFrames; ++i) {
      const auto start = std::chrono::steady_clock::now();
      game.Frame();
      const double took =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      worst = std::max(worst, took);
      if (i == 1) first = std::max(first, took);
    }
    if (board.RowsShown() != 61) return state.SkipWithError("the kept page is not shown");
    state.SetIterationTime(worst);
    worstOfAll = std::max(worstOfAll, worst);
    game.Click("BoardClose");
    game.Frames(40);
  }
  state.counters["rows"] = board.RowsShown();
  state.counters["worst_frame_ms"] = worstOfAll * 1000;
  state.counters["worst_filling_frame_ms"] = first * 1000;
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

void BM_BoardOpening_Headless(benchmark::State& state) { BoardOpening(state, false); }
void BM_BoardOpening_GL(benchmark::State& state) {
  if (!UseGl()) return state.SkipWithError("set LONGSHOT_BENCH_GL=1 and run under xvfb-run");
  BoardOpening(state, true);
}

BENCHMARK(BM_MainMenuFrame_Headless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlightFrame_Headless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenuFrame_GL)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FlightFrame_GL)->Unit(benchmark::kMillisecond)->Iterations(300);
// Each iteration's time is the worst frame of one opening.
BENCHMARK(BM_BoardOpening_Headless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_BoardOpening_GL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
