// Whole shots simulated headless at power and bounce 1, 50 and 99: the distance reached, the game
// time until the ball rests, the wall time per shot, how much faster than real time that is, the
// median, p99 and worst frame cost (logic + physics + interface) in wall time and in the main
// thread's CPU time (without the time a frame waits on the disk, where the game writes at once),
// and what the three slowest frames of each shot did (how often the main thread waited for a core,
// road segments added, glyphs rasterised, interface nodes placed and draw blocks made), the shot's
// last frame (the record and the profile stored) and the slowest frame in the menu before the tap
// (where the interface atlas grows ahead of need); then the frame cost once 20 road segments
// exist. Prints figures; asserts nothing.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/game_model.h"
#include "kick/arrow_controller.h"
#include "kick/ball.h"
#include "kick/road.h"
#include "kick/timed_tap_controller.h"
#include "platform/ui.h"
#include "tests/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

/// CPU time of the calling thread so far, in microseconds.
double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

/// Times the calling thread was made to wait for the CPU (involuntary context switches) so far.
long Preemptions() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nivcsw;
}

struct FrameNote {
  double micros = 0, cpuMicros = 0;
  long preempted = 0;  // a frame's wall time far above its CPU time was spent waiting for a core
  std::size_t index = 0;
  int segments = 0, placed = 0, remade = 0;
  std::size_t glyphs = 0;
};

struct ShotFigures {
  float distance = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
  std::vector<double> frameMicros, frameCpuMicros;
  std::vector<FrameNote> notes;
  FrameNote last;       // the frame the ball came to rest in
  FrameNote menuWorst;  // the slowest frame before the tap, after the scene's first two
  int menuFrames = 0;
};

/// One frame of `game`, timed in wall and CPU time.
FrameNote TimedFrame(GameSceneFixture& game) {
  const long preemptedBefore = Preemptions();
  const double cpuBefore = ThreadCpuMicros();
  const auto before = Clock::now();
  game.scene->RunFrame(1.0f / 60.0f);
  FrameNote note;
  note.micros = std::chrono::duration<double, std::micro>(Clock::now() - before).count();
  note.cpuMicros = ThreadCpuMicros() - cpuBefore;
  note.preempted = Preemptions() - preemptedBefore;
  return note;
}

/// Waits for the arrow over the bar's centre (a PERFECT tap), kicks, and runs until the shot ends.
ShotFigures PlayShot(GameSceneFixture& game, int level) {
  using namespace Code::Game;
  PlayerData& profile = *game.refs.Model->PlayerData;
  profile.Statistics.PowerLevel = level;
  profile.Statistics.BounceLevel = level;
  ShotFigures figures;
  // From the scene's start: the menu at rest until the arrow is over the bar's centre.
  for (int frame = 0;
       frame < 10 || std::abs(TimedTap::ArrowController::SweepX(game.scene->Time().Time)) > 0.01f;
       ++frame) {
    FrameNote note = TimedFrame(game);
    note.index = static_cast<std::size_t>(++figures.menuFrames);
    if (frame >= 2 && note.micros > figures.menuWorst.micros) figures.menuWorst = note;
  }
  const double start = game.scene->Time().Time;
  const auto wallStart = Clock::now();
  TimedTap::TimedTapController::Instance().PerformTap();
  const Parabola::Ball& ball = Parabola::Ball::Instance();
  const UISystem& ui = game.world->UI();
  while (!ball.grounded && game.scene->Time().Time - start < 600) {
    const int segments = game.refs.Road->SegmentsSpawned();
    const std::size_t glyphs = game.world->UI().Atlas().GlyphCount();
    FrameNote note = TimedFrame(game);
    figures.frameMicros.push_back(note.micros);
    figures.frameCpuMicros.push_back(note.cpuMicros);
    note.index = figures.frameMicros.size();
    note.segments = game.refs.Road->SegmentsSpawned() - segments;
    note.placed = ui.Stats().Placed;
    note.remade = ui.Stats().Remade;
    note.glyphs = game.world->UI().Atlas().GlyphCount() - glyphs;
    figures.notes.push_back(note);
  }
  if (!figures.notes.empty()) figures.last = figures.notes.back();
  std::sort(figures.notes.begin(), figures.notes.end(),
            [](const FrameNote& a, const FrameNote& b) { return a.micros > b.micros; });
  figures.notes.resize(std::min<std::size_t>(figures.notes.size(), 3));
  figures.wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
  figures.gameSeconds = game.scene->Time().Time - start;
  figures.distance = ball.transform().Position().z;
  return figures;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

}  // namespace

int main() {
  std::printf("%-6s %9s %7s %8s %10s | %-23s | %-23s | %8s\n", "", "", "", "", "",
              "frame's wall us", "frame's cpu us", "");
  std::printf("%-6s %9s %7s %8s %10s | %7s %7s %7s | %7s %7s %7s | %8s\n", "level", "distance",
              "game s", "wall ms", "x realtime", "median", "p99", "worst", "median", "p99", "worst",
              "segments");
  for (int level : {1, 50, 99}) {
    TempDir dir;
    GameSceneFixture game(dir.Path());
    const ShotFigures shot = PlayShot(game, level);
    std::printf("%-6d %9.1f %7.2f %8.1f %10.0f | %7.1f %7.1f %7.1f | %7.1f %7.1f %7.1f | %8d\n",
                level, shot.distance, shot.gameSeconds, shot.wallSeconds * 1000,
                shot.gameSeconds / shot.wallSeconds, Percentile(shot.frameMicros, 0.5),
                Percentile(shot.frameMicros, 0.99), Percentile(shot.frameMicros, 1.0),
                Percentile(shot.frameCpuMicros, 0.5), Percentile(shot.frameCpuMicros, 0.99),
                Percentile(shot.frameCpuMicros, 1.0), game.refs.Road->SegmentsSpawned() + 1);
    for (const FrameNote& note : shot.notes)
      std::printf(
          "       slow frame %5zu: %7.0f us (cpu %5.0f, preempted %ld)  segments +%d  glyphs +%zu  "
          "placed %d  remade %d\n",
          note.index, note.micros, note.cpuMicros, note.preempted, note.segments, note.glyphs,
          note.placed, note.remade);
    std::printf("       shot's end  %5zu: %7.0f us (cpu %5.0f, preempted %ld)\n", shot.last.index,
                shot.last.micros, shot.last.cpuMicros, shot.last.preempted);
    std::printf(
        "       menu's slowest of %d frames after the first two: frame %d, %.0f us (cpu %.0f, "
        "preempted %ld)\n",
        shot.menuFrames, static_cast<int>(shot.menuWorst.index), shot.menuWorst.micros,
        shot.menuWorst.cpuMicros, shot.menuWorst.preempted);
  }

  // Frame cost with a long road: grow 20 segments by running a ball far, then time resting frames.
  TempDir dir;
  GameSceneFixture game(dir.Path());
  auto& ball = Code::Game::Parabola::Ball::Instance();
  for (int i = 0; game.refs.Road->SegmentsSpawned() + 1 < 20 && i < 2000; ++i) {
    ball.transform().SetPosition({0, 0.11f, ball.transform().Position().z + 200});
    game.RunFrames(1);
  }
  ball.Reset();
  game.RunFrames(5);
  std::vector<double> frames;
  for (int i = 0; i < 600; ++i) {
    const auto before = Clock::now();
    game.scene->RunFrame(1.0f / 60.0f);
    frames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
  }
  std::printf("resting frame with %d segments: median %.1f us, worst %.1f us\n",
              game.refs.Road->SegmentsSpawned() + 1, Percentile(frames, 0.5),
              Percentile(frames, 1.0));
  return 0;
}
