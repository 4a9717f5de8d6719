// Spine benchmarks: the cost of saving and loading the profile, of one headless frame of the game
// scene, and of the process's start-up to its first frame. Prints figures; asserts nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "game/game_controller.h"
#include "tests/test_support.h"

namespace {

void BM_SavePlayerData(benchmark::State& state) {
  TempDir dir;
  GameSceneFixture game(dir.Path());
  // The fixture stands outside the loop, so building the scene is not timed and each iteration
  // saves the same loaded game again.
  for (auto _ : state) game.refs.Model->SavePlayerData();
}
BENCHMARK(BM_SavePlayerData)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LoadProfileDocument(benchmark::State& state) {
  // Serialising a default profile happens once, ahead of the loop; only the parsing is timed, and
  // DoNotOptimize keeps its otherwise unused result from being dropped.
  const std::string document = Code::Game::PlayerData().ToJson();
  for (auto _ : state) benchmark::DoNotOptimize(Code::Game::PlayerData::CreateFromJSON(document));
}
BENCHMARK(BM_LoadProfileDocument)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_HeadlessSpineFrame(benchmark::State& state) {
  TempDir dir;
  GameSceneFixture game(dir.Path());
  // Ten untimed frames keep the scene's first-frame work out of the figure.
  game.RunFrames(10);
  for (auto _ : state) game.scene->RunFrame(1.0f / 60.0f);
}
BENCHMARK(BM_HeadlessSpineFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  TempDir dir;
  // Single quotes keep a path with spaces as one argument to the shell that std::system starts.
  const std::string command = std::string(LONGSHOT_BINARY) + " --headless --frames 1 --data-dir '" +
                              dir.Path().string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    const int code = std::system(command.c_str());
    if (code != 0) state.SkipWithError("longshot failed");
  }
}
// The count is fixed because the work runs in a child process, whose CPU time this process's clock
// misses; read the real-time column.
BENCHMARK(BM_ProcessStartToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
