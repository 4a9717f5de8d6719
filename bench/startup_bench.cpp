// Start-up against its floor, measured as pairs in one run: the time from starting the process to
// its exit and its peak resident memory, for the bare window (bare_window: a GLFW window that
// clears once) and for the game up to its second frame on a stored profile (the main menu drawn,
// in a 540 x 960 window). Budgets: time <= 1.5x the floor, peak memory <= 1.2x. Run under
// xvfb-run -a -s "-screen 0 1080x1920x24". Option: --pairs N (default 7).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/player_data.h"
#include "platform/settings.h"
#include "tests/test_support.h"

extern char** environ;

namespace {

struct Cost {
  double Seconds = 0;
  double PeakMegabytes = 0;
  bool Ok = false;
};

Cost Measure(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  Cost cost;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) return cost;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return cost;
  cost.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cost.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  cost.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&quiet);
  return cost;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 7;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--pairs") == 0) pairs = std::max(1, std::atoi(argv[i + 1]));
  const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
  const std::string floor = (here / "bare_window").string();

  TempDir dir;
  {
    StoredSettings store(dir.Path());
    store.SetString(Code::Game::PlayerData::StoreKey, Code::Game::PlayerData().ToJson());
  }
  const std::vector<std::string> game = {
      LONGSHOT_BINARY, "--window", "540x960", "--frames", "2", "--data-dir", dir.Path().string()};
  std::vector<double> floorTime, floorMemory, gameTime, gameMemory;
  for (int i = 0; i < pairs; ++i) {
    const Cost bare = Measure({floor});
    const Cost full = Measure(game);
    if (!bare.Ok || !full.Ok) {
      std::printf("no display (or a run failed): run under xvfb-run\n");
      return 0;
    }
    floorTime.push_back(bare.Seconds), floorMemory.push_back(bare.PeakMegabytes);
    gameTime.push_back(full.Seconds), gameMemory.push_back(full.PeakMegabytes);
  }
  const double ft = Median(floorTime), fm = Median(floorMemory);
  const double gt = Median(gameTime), gm = Median(gameMemory);
  std::printf("start-up over %d pairs (medians)   time_s  peak_MB\n", pairs);
  std::printf("  bare window that clears once   %7.3f  %7.1f\n", ft, fm);
  std::printf("  the game to its second frame    %7.3f  %7.1f\n", gt, gm);
  std::printf("  ratio (budget 1.5x, 1.2x)       %7.2f  %7.2f\n", gt / ft, gm / fm);
  return 0;
}
