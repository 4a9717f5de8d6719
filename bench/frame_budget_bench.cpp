// Frame budget of the real game drawn by the GL renderer at 540 x 960, uncapped: for the main menu,
// the flight, the game over and the first-coach popup, the median, 99th percentile and worst frame
// and the most draw calls, each screen beside the quad floor (quad_floor.c from the floors folder:
// one full-screen textured quad a frame in a window of the same size) run just before it, and the
// screen's ratio to it; then one whole first session (popup, coach pick, menu, two shots, game
// over, back to the menu) with every frame over 33 ms after the first two listed by its phase, and
// how many mesh programs its frames had to build (none: start-up builds every one the game draws).
// Budgets: each screen's median <= 2.2x the floor's, its p99 <= 2.5x the floor's p99, draw calls
// <= 100, no frame over 33 ms after the first two. cpu_ms_mean is the CPU time of every thread of
// the process (the software rasteriser's workers too) per frame: on a loaded machine it moves far
// less than the wall-clock figures.
// Run under xvfb-run -a -s "-screen 0 1080x1920x24", pinned to a few cores on a shared machine;
// prints "no display" and exits 1 without one. Options: --floors DIR (or LONGSHOT_FLOORS), --frames
// N per screen (default 300), --no-session, --pictures DIR (each screen's last frame as
// DIR/NAME.png, to compare the look of two builds).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_game.h"
#include "bench/floors.h"
#include "platform/capture.h"
#include "platform/gl/gl_state.h"
#include "platform/log.h"
#include "screens/game_over_ui_controller.h"
#include "screens/ui_controller.h"

namespace {

using Clock = std::chrono::steady_clock;

/// CPU time of the whole process so far (every thread: the software rasteriser's too), in ms.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Figures {
  std::vector<double> ms;
  int drawCalls = 0;
  double cpuMs = 0;  // summed over the frames

  void Add(double frameMs, int calls, double frameCpuMs = 0) {
    ms.push_back(frameMs);
    drawCalls = std::max(drawCalls, calls);
    cpuMs += frameCpuMs;
  }
  double Percentile(double p) const {
    if (ms.empty()) return 0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
  }
};

/// Times one frame of `game`, swap included.
double TimedFrame(BenchGame& game) {
  const Clock::time_point start = Clock::now();
  game.Frame();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Measure(BenchGame& game, int frames, Figures& out, bool (*keepUp)(BenchGame&) = nullptr) {
  for (int i = 0; i < frames; ++i) {
    if (keepUp && !keepUp(game)) break;
    const double cpuBefore = ProcessCpuMs();
    const double ms = TimedFrame(game);
    out.Add(ms, game.Drawer().DrawCalls(), ProcessCpuMs() - cpuBefore);
  }
}

/// Where the last frame's draw calls went: each camera pass, and the interface's batches with the
/// pictures they draw from.
void PrintBreakdown(BenchGame& game) {
  const FramePlan& plan = static_cast<GlRenderer&>(game.Drawer()).LastPlan();
  std::string passes;
  for (const CameraPass& pass : plan.Passes)
    passes += " " + std::to_string(pass.Opaque.size() + pass.Transparent.size() +
                                   (pass.Sky ? 1 : 0) + (pass.Blobs.empty() ? 0 : 1));
  std::vector<const Texture*> pictures;
  int blurs = 0;
  for (const UIBatch& batch : plan.UI) {
    if (batch.Kind == UIDrawCommand::EKind::BACKDROP_BLUR) ++blurs;
    if (batch.Image && std::find(pictures.begin(), pictures.end(), batch.Image) == pictures.end())
      pictures.push_back(batch.Image);
  }
  // The interface's fill: the area of its triangles in screens, and how much of it is invisible
  // (every corner so faint, below 1/510, that blending cannot move an 8-bit colour by half a step).
  const UIDrawList& list = game.World().UI().DrawList();
  double area = 0, invisible = 0;
  for (std::size_t i = 0; i + 2 < list.Indices.size(); i += 3) {
    const UIVertex &a = list.Vertices[list.Indices[i]], &b = list.Vertices[list.Indices[i + 1]],
                   &c = list.Vertices[list.Indices[i + 2]];
    const double twice = (b.Position.x - a.Position.x) * (c.Position.y - a.Position.y) -
                         (c.Position.x - a.Position.x) * (b.Position.y - a.Position.y);
    const double pixels = std::abs(twice) / 2;
    area += pixels;
    constexpr float Faint = 1.0f / 510;
    if (a.Tint.a < Faint && b.Tint.a < Faint && c.Tint.a < Faint) invisible += pixels;
  }
  const int width = game.Drawer().ScreenWidth(), height = game.Drawer().ScreenHeight();
  const double screen = static_cast<double>(width) * std::max(1, height);
  // A plain rectangle right over a blur (a backdrop's dimming) is laid by the blur's last step.
  double laid = 0;
  for (std::size_t i = 0; i + 1 < plan.UI.size(); ++i) {
    const gl::PixelBox region = gl::BlurRegion(plan.UI[i], width, height);
    Color colour;
    if (plan.UI[i].Kind == UIDrawCommand::EKind::BACKDROP_BLUR &&
        gl::PlainCoverColour(list, plan.UI[i + 1], region, colour))
      laid += static_cast<double>(region.X1 - region.X0) * (region.Y1 - region.Y0);
  }
  std::printf(
      "%-18s camera passes:%s; interface: %zu batches (%d blurs) from %zu pictures, "
      "%.2f screens of quads (%.2f invisible, %.2f laid by a blur)\n",
      "", passes.c_str(), plan.UI.size(), blurs, pictures.size(), area / screen, invisible / screen,
      laid / screen);
  if (std::getenv("LONGSHOT_BENCH_BATCHES")) {  // one letter a batch: picture index, c = clipped
    std::string order;
    for (const UIBatch& batch : plan.UI) {
      const auto at = std::find(pictures.begin(), pictures.end(), batch.Image);
      order += batch.Kind == UIDrawCommand::EKind::BACKDROP_BLUR
                   ? '*'
                   : (batch.Image ? static_cast<char>('0' + (at - pictures.begin())) : '-');
      if (batch.Clipped) order += 'c';
    }
    std::printf("%-18s %s\n", "", order.c_str());
  }
}

/// The quad floor's figures of one run beside a screen.
struct Floor {
  double Median = 0, P99 = 0;
};

/// Runs the quad floor for `frames` timed frames; zeros when it failed.
Floor RunFloor(const std::string& program, int frames) {
  const floors::Run run = floors::Spawn({program, "quad", std::to_string(frames)});
  Floor f;
  if (!run.Ok || std::sscanf(run.Output.c_str(), "quad frames %*d median_ms %lf p99_ms %lf",
                             &f.Median, &f.P99) != 2)
    return {};
  return f;
}

/// Where --pictures keeps each screen's picture; empty: none kept.
std::string picturesDir;

/// Draws one more frame of `game` and keeps it as picturesDir/NAME.png (spaces as dashes).
void KeepPicture(BenchGame& game, std::string name) {
  if (picturesDir.empty()) return;
  std::replace(name.begin(), name.end(), ' ', '-');
  game.GetScene().RunFrame(1.0f / 60.0f);
  Picture picture;
  std::string error;
  if (!ScreenCapture::Read(game.Drawer(), 0, 0, game.Drawer().ScreenWidth(),
                           game.Drawer().ScreenHeight(), picture) ||
      !WritePng(picture, std::filesystem::path(picturesDir) / (name + ".png"), &error))
    std::printf("%s: no picture kept %s\n", name.c_str(), error.c_str());
  game.Frame();
}

void Print(const char* screen, const Figures& f, BenchGame& game, const Floor& floor) {
  const double median = f.Percentile(0.5), p99 = f.Percentile(0.99);
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("%-18s %7zu %10.2f %8.2f %8.2f %11d %11.2f %9.2f %8.2f %7.2f %7.2f\n", screen,
              f.ms.size(), median, p99, f.Percentile(1.0), f.drawCalls,
              f.ms.empty() ? 0 : f.cpuMs / static_cast<double>(f.ms.size()), floor.Median,
              floor.P99, ratio(median, floor.Median), ratio(p99, floor.P99));
  PrintBreakdown(game);
  KeepPicture(game, screen);
}

/// Keeps a tap popup animating through the flight, as a kick does.
bool KeepFlying(BenchGame& game) {
  if (game.BallAtRest()) return false;
  if (Code::Game::UI::UIController::Instance().LivePopupCount() == 0)
    Code::Game::UI::UIController::Instance().ShowPopup("What a strike!");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  bool wholeSession = true;
  const std::string quadFloor = floors::Build(argc, argv, "quad_floor").string();
  if (quadFloor.empty()) return 2;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
      frames = std::max(10, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--no-session") == 0) wholeSession = false;
    if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc) picturesDir = argv[i + 1];
  }

  {
    BenchGame probe({.Gl = true});
    if (!probe.Ready()) {
      std::printf("no display: run under xvfb-run\n");
      return 1;
    }
    std::printf("frame budget at 540x960, uncapped, on %s\n",
                static_cast<GlRenderer&>(probe.Drawer()).DeviceName().c_str());
  }
  std::printf("%-18s %7s %10s %8s %8s %11s %11s %9s %8s %7s %7s\n", "screen", "frames", "median_ms",
              "p99_ms", "max_ms", "draw_calls", "cpu_ms_mean", "floor_med", "floor_99", "x_med",
              "x_p99");
  const auto floorNow = [&] { return RunFloor(quadFloor, frames); };
  {
    BenchGame game({.Gl = true});
    game.Frames(120);  // the menu has faded in and every glyph is cached
    Figures menu;
    Floor floor = floorNow();
    Measure(game, frames, menu);
    Print("main menu", menu, game, floor);

    Figures flight;
    floor = floorNow();
    while (static_cast<int>(flight.ms.size()) < frames) {
      game.Launch();
      Measure(game, frames - static_cast<int>(flight.ms.size()), flight, KeepFlying);
      if (static_cast<int>(flight.ms.size()) < frames) {
        game.FinishShot();
        game.Collect();
      }
    }
    Print("flight", flight, game, floor);

    game.FinishShot();
    game.Frames(240);  // the game-over screen has opened and its counters run
    Figures over;
    floor = floorNow();
    Measure(game, frames, over);
    Print("game over", over, game, floor);
  }
  {
    BenchGame game({.Gl = true, .StoredProfile = false});
    game.Frames(120);
    Figures popup;
    const Floor floor = floorNow();
    Measure(game, frames, popup);
    Print("first-coach popup", popup, game, floor);
  }

  if (!wholeSession) return 0;
  // One first session from the first frame, every frame timed.
  const LogCapture log;  // tells which mesh programs a frame of the session had to build
  BenchGame game({.Gl = true, .StoredProfile = false});
  struct Slow {
    int frame;
    const char* phase;
    double ms;
  };
  std::vector<Slow> slow;
  Slow worst{0, "", 0};
  Figures session;
  int frame = 0;
  const char* phase = "start-up";
  const auto run = [&](int n, bool (*until)(BenchGame&) = nullptr) {
    for (int i = 0; i < n; ++i) {
      if (until && until(game)) return;
      const double ms = TimedFrame(game);
      session.Add(ms, game.Drawer().DrawCalls());
      if (frame >= 2 && ms > 33.0) slow.push_back({frame, phase, ms});
      if (frame >= 2 && ms > worst.ms) worst = {frame, phase, ms};
      ++frame;
    }
  };
  run(90);
  phase = "coach pick";
  game.Click("Kelvaro");
  run(10);
  game.Click("acceptButton");
  run(120);
  for (int shot = 1; shot <= 2; ++shot) {
    phase = shot == 1 ? "first kick" : "second kick";
    game.Click("perfectTapBtn");
    run(2400, [](BenchGame& g) { return g.BallAtRest(); });
    phase = "game over";
    run(300);
    game.Click("retry");
    phase = "back to the menu";
    run(120);
  }
  std::printf("first session: %zu frames, median %.2f ms, worst %.2f ms, most draw calls %d\n",
              session.ms.size(), session.Percentile(0.5), session.Percentile(1.0),
              session.drawCalls);
  std::printf("worst frame after the first two: frame %d (%s) %.2f ms\n", worst.frame, worst.phase,
              worst.ms);
  int builtOnFirstUse = 0;
  for (const LogLine& line : log.Lines())
    builtOnFirstUse += line.text.find("built on first use") != std::string::npos;
  std::printf("mesh programs built when first drawn (not at start): %d\n", builtOnFirstUse);
  const UIAtlas& atlas = game.World().UI().Atlas();
  std::printf("interface atlas: %zu page(s) %d wide, growing to %d rows; %zu glyphs\n",
              atlas.Pages().size(), atlas.PageWidth(), atlas.PageHeight(), atlas.GlyphCount());
  for (std::size_t p = 0; p < atlas.Pages().size(); ++p) {
    const double used = static_cast<double>(atlas.UsedRows(p)) * atlas.PageWidth();
    std::printf(
        "  page %zu: %d rows so far, rows used %d; %.2f M pixels of regions, %.0f%% of the used "
        "rows\n",
        p, atlas.Pages()[p]->Height(), atlas.UsedRows(p), atlas.UsedPixels(p) / 1e6,
        used > 0 ? 100.0 * atlas.UsedPixels(p) / used : 0.0);
  }
  std::printf("frames over 33 ms after the first two: %zu; the worst:\n", slow.size());
  std::sort(slow.begin(), slow.end(), [](const Slow& a, const Slow& b) { return a.ms > b.ms; });
  slow.resize(std::min<std::size_t>(slow.size(), 15));
  for (const Slow& s : slow) std::printf("  frame %5d  %-16s %7.2f ms\n", s.frame, s.phase, s.ms);
  return 0;
}
