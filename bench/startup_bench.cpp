// Start-up against its floor, measured in rounds in one run: the time from starting the process to
// its exit and its peak resident memory, for the fair floor (fair_floor.c from the floors folder: a
// 540 x 960 window that compiles a lit, textured, fogged mesh program and an interface program and
// draws both for two frames) and for the game up to its second frame on a stored profile (the main
// menu drawn, in a 540 x 960 window). Each round runs every program once, in every order in turn.
// Warm: all share a shader cache of their own, filled by three runs of each first; cold: each run
// starts with an empty one (a first start after installing, or after a driver update).
// Budgets: warm time <= 1.3x the floor, peak memory <= 1.2x; cold time <= 2x.
// Run under xvfb-run -a -s "-screen 0 1080x1920x24", pinned to a few cores on a shared machine
// (taskset -c 2-5 build/startup_bench --floors DIR). Options: --floors DIR (or LONGSHOT_FLOORS),
// --pairs N rounds (default 7), --no-cold, --before PATH (another build's game binary, measured in
// the same rounds: a change's before and after side by side).
#include <algorithm>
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

struct Program {
  const char* Name;
  std::vector<std::string> Command;
  std::vector<double> Seconds, PeakMegabytes;
};

/// Runs `rounds` rounds of every program, each run with the shader cache `cacheFor(run)` names;
/// false when a run failed. The rounds take the programs in every order in turn, so each follows
/// each other as often (a program runs faster after its own kind: its files are fresh in memory).
template <typename CacheFor>
bool RunRounds(int rounds, std::vector<Program>& programs, CacheFor cacheFor) {
  int run = 0;
  std::vector<std::size_t> order(programs.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  for (int round = 0; round < rounds; ++round, std::next_permutation(order.begin(), order.end()))
    for (std::size_t k : order) {
      Program& p = programs[k];
      const floors::Run cost =
          floors::Spawn(p.Command, {"MESA_SHADER_CACHE_DIR=" + cacheFor(run++)});
      if (!cost.Ok) {
        std::printf("%s failed (no display? run under xvfb-run)\n", p.Name);
        return false;
      }
      p.Seconds.push_back(cost.Seconds);
      p.PeakMegabytes.push_back(cost.PeakMegabytes);
    }
  return true;
}

void Print(const char* title, const std::vector<Program>& programs, const char* budget) {
  const Program& floor = programs[0];
  const double ft = floors::Median(floor.Seconds), fm = floors::Median(floor.PeakMegabytes);
  std::printf("%s over %zu rounds (medians)    time_s  peak_MB  x_time  x_peak\n", title,
              floor.Seconds.size());
  for (const Program& p : programs) {
    const double t = floors::Median(p.Seconds), m = floors::Median(p.PeakMegabytes);
    std::printf("  %-36s %7.3f  %7.1f  %6.2f  %6.2f\n", p.Name, t, m, t / ft, m / fm);
  }
  for (std::size_t k = 1; k < programs.size(); ++k) {
    std::string each;
    for (std::size_t i = 0; i < floor.Seconds.size(); ++i)
      each += " " + std::to_string(programs[k].Seconds[i] / floor.Seconds[i]).substr(0, 4);
    std::printf("  %s, time ratio of each round:%s\n", programs[k].Name, each.c_str());
  }
  std::printf("  budget: %s\n", budget);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  bool cold = true;
  std::string before;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--no-cold") == 0) cold = false;
    if (std::strcmp(argv[i], "--before") == 0 && i + 1 < argc) before = argv[i + 1];
  }
  const std::filesystem::path fairFloor = floors::Build(argc, argv, "fair_floor");
  if (fairFloor.empty()) return 2;

  TempDir dir;
  {
    StoredSettings store(dir.Path() / "profile");
    store.SetString(Code::Game::PlayerData::StoreKey, Code::Game::PlayerData().ToJson());
  }
  const auto gameRun = [&](const std::string& binary) {
    return std::vector<std::string>{binary,
                                    "--window",
                                    "540x960",
                                    "--frames",
                                    "2",
                                    "--data-dir",
                                    (dir.Path() / "profile").string()};
  };
  std::vector<Program> programs = {
      {"fair floor, two frames", {fairFloor.string(), "2"}, {}, {}},
      {"the game to its second frame", gameRun(LONGSHOT_BINARY), {}, {}}};
  if (!before.empty()) programs.push_back({"--before's game", gameRun(before), {}, {}});

  // The warm cache holds every program's shaders before the first timed round.
  const std::string warmCache = (dir.Path() / "warm-cache").string();
  std::vector<Program> warm = programs;
  // Three runs of each: a run may leave some of its compiled shaders unwritten when it exits.
  if (!RunRounds(3, programs, [&](int) { return warmCache; }) ||
      !RunRounds(rounds, warm, [&](int) { return warmCache; }))
    return 1;
  Print("warm shader cache", warm, "time <= 1.3x the floor, peak memory <= 1.2x");
  if (!cold) return 0;
  std::vector<Program> coldRounds = programs;
  for (Program& p : coldRounds) p.Seconds.clear(), p.PeakMegabytes.clear();
  const auto fresh = [&](int run) {
    return (dir.Path() / ("cold-cache-" + std::to_string(run))).string();
  };
  if (!RunRounds(rounds, coldRounds, fresh)) return 1;
  Print("cold shader cache", coldRounds, "time <= 2x the floor");
  return 0;
}
