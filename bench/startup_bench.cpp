// Start-up against its floor, measured as pairs in one run: the time from starting the process to
// its exit and its peak resident memory, for the fair floor (fair_floor.c from the floors folder: a
// 540 x 960 window that compiles a lit, textured, fogged mesh program and an interface program and
// draws both for two frames) and for the game up to its second frame on a stored profile (the main
// menu drawn, in a 540 x 960 window). Each pair runs the two in turn, the first of them
// alternating. Warm: both share a shader cache of their own, filled by a first run of each; cold:
// each run starts with an empty one (a first start after installing, or after a driver update).
// Budgets: warm time <= 1.3x the floor, peak memory <= 1.2x; cold time <= 2x.
// Run under xvfb-run -a -s "-screen 0 1080x1920x24", pinned to a few cores on a shared machine
// (taskset -c 2-5 build/startup_bench --floors DIR). Options: --floors DIR (or LONGSHOT_FLOORS),
// --pairs N (default 7), --no-cold.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/floors.h"
#include "core/player_data.h"
#include "platform/settings.h"
#include "tests/test_support.h"

namespace {

struct Pairs {
  std::vector<double> floorTime, floorMemory, gameTime, gameMemory;
};

/// Runs `pairs` pairs of the floor and the game, each with the shader cache `cacheFor(run)` names;
/// false when a run failed.
template <typename CacheFor>
bool RunPairs(int pairs, const std::vector<std::string>& floor,
              const std::vector<std::string>& game, CacheFor cacheFor, Pairs& out) {
  for (int i = 0; i < pairs; ++i) {
    const auto run = [&](const std::vector<std::string>& command, int index) {
      return floors::Spawn(command, {"MESA_SHADER_CACHE_DIR=" + cacheFor(index)});
    };
    floors::Run bare, full;
    if (i % 2 == 0) {
      bare = run(floor, 2 * i), full = run(game, 2 * i + 1);
    } else {
      full = run(game, 2 * i), bare = run(floor, 2 * i + 1);
    }
    if (!bare.Ok || !full.Ok) return false;
    out.floorTime.push_back(bare.Seconds), out.floorMemory.push_back(bare.PeakMegabytes);
    out.gameTime.push_back(full.Seconds), out.gameMemory.push_back(full.PeakMegabytes);
  }
  return true;
}

void Print(const char* title, const Pairs& p, const char* budget) {
  const double ft = floors::Median(p.floorTime), fm = floors::Median(p.floorMemory);
  const double gt = floors::Median(p.gameTime), gm = floors::Median(p.gameMemory);
  std::printf("%s over %zu pairs (medians)        time_s  peak_MB\n", title, p.gameTime.size());
  std::printf("  fair floor, two frames              %7.3f  %7.1f\n", ft, fm);
  std::printf("  the game to its second frame        %7.3f  %7.1f\n", gt, gm);
  std::printf("  ratio                               %7.2f  %7.2f   (%s)\n", gt / ft, gm / fm,
              budget);
  std::string each;
  for (std::size_t i = 0; i < p.gameTime.size(); ++i)
    each += " " + std::to_string(p.gameTime[i] / p.floorTime[i]).substr(0, 4);
  std::printf("  time ratio of each pair:%s\n", each.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 7;
  bool cold = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc)
      pairs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--no-cold") == 0) cold = false;
  }
  const std::filesystem::path fairFloor = floors::Build(argc, argv, "fair_floor");
  if (fairFloor.empty()) return 2;

  TempDir dir;
  {
    StoredSettings store(dir.Path() / "profile");
    store.SetString(Code::Game::PlayerData::StoreKey, Code::Game::PlayerData().ToJson());
  }
  const std::vector<std::string> floor = {fairFloor.string(), "2"};
  const std::vector<std::string> game = {LONGSHOT_BINARY,
                                         "--window",
                                         "540x960",
                                         "--frames",
                                         "2",
                                         "--data-dir",
                                         (dir.Path() / "profile").string()};
  const std::string warmCache = (dir.Path() / "warm-cache").string();
  // The warm cache holds both programs' shaders before the first timed pair.
  const bool warmed = floors::Spawn(floor, {"MESA_SHADER_CACHE_DIR=" + warmCache}).Ok &&
                      floors::Spawn(game, {"MESA_SHADER_CACHE_DIR=" + warmCache}).Ok;
  Pairs warm;
  if (!warmed || !RunPairs(
                     pairs, floor, game, [&](int) { return warmCache; }, warm)) {
    std::printf("no display (or a run failed): run under xvfb-run\n");
    return 1;
  }
  Print("warm shader cache", warm, "budget 1.3x, 1.2x");
  if (!cold) return 0;
  Pairs coldPairs;
  const auto fresh = [&](int run) {
    return (dir.Path() / ("cold-cache-" + std::to_string(run))).string();
  };
  if (!RunPairs(pairs, floor, game, fresh, coldPairs)) {
    std::printf("a cold run failed\n");
    return 1;
  }
  Print("cold shader cache", coldPairs, "budget 2x in time");
  return 0;
}
