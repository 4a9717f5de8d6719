// The floors the window benchmarks pair the game with: small C programs kept outside the tree
// (fair_floor.c for start-up, quad_floor.c for frame time), found through `--floors DIR` or the
// LONGSHOT_FLOORS setting, compiled with the system's C compiler into floors/ beside the benchmark
// (again only when the source is newer) and run as child processes. Also the one way these
// benchmarks spawn a program and read its time, peak memory and output.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace floors {

/// What one run of a program cost: wall time from spawn to exit, peak resident memory (its own,
/// from wait4) and what it printed on stdout.
struct Run {
  double Seconds = 0;
  double PeakMegabytes = 0;
  std::string Output;
  bool Ok = false;  // ran and exited with status 0
};

/// Runs `command` (argv[0] a path, or a name looked up on PATH) with `environment` added to this
/// process's, stderr silenced and stdout kept.
inline Run Spawn(const std::vector<std::string>& command,
                 const std::vector<std::string>& environment = {}) {
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const bool replaced = std::any_of(environment.begin(), environment.end(), [&](auto& added) {
      const auto eq = added.find('=');
      return entry.compare(0, eq + 1, added, 0, eq + 1) == 0;
    });
    if (!replaced) envStrings.push_back(entry);
  }
  envStrings.insert(envStrings.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  char outPath[] = "/tmp/longshot-floor-XXXXXX";
  const int out = mkstemp(outPath);
  Run run;
  if (out < 0) return run;
  unlink(outPath);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (spawned == 0 && wait4(pid, &status, 0, &usage) == pid) {
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    lseek(out, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;)
      run.Output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out);
  return run;
}

/// The floors folder: the value after `--floors` in argv, else LONGSHOT_FLOORS; none when neither.
inline std::optional<std::filesystem::path> Folder(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--floors") == 0) return std::filesystem::path(argv[i + 1]);
  if (const char* setting = std::getenv("LONGSHOT_FLOORS"); setting && *setting)
    return std::filesystem::path(setting);
  return std::nullopt;
}

/// The floor program built from `name`.c in the floors folder, compiled beside this benchmark
/// when it is missing or older than its source; empty, with the reason printed, when it cannot be.
inline std::filesystem::path Build(int argc, char** argv, const std::string& name) {
  const std::optional<std::filesystem::path> folder = Folder(argc, argv);
  if (!folder) {
    std::printf(
        "name the floors folder (it holds %s.c): --floors DIR, or LONGSHOT_FLOORS=DIR in the "
        "environment\n",
        name.c_str());
    return {};
  }
  const std::filesystem::path source = *folder / (name + ".c");
  std::error_code error;
  if (!std::filesystem::is_regular_file(source, error)) {
    std::printf("no %s.c in the floors folder %s: check --floors or LONGSHOT_FLOORS\n",
                name.c_str(), folder->string().c_str());
    return {};
  }
  const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
  const std::filesystem::path binary = here / "floors" / name;
  std::filesystem::create_directories(binary.parent_path(), error);
  if (std::filesystem::exists(binary, error) &&
      std::filesystem::last_write_time(binary, error) >= std::filesystem::last_write_time(source))
    return binary;
  const Run compile =
      Spawn({"cc", source.string(), "-O2", "-o", binary.string(), "-lglfw", "-lGLESv2", "-lm"});
  if (!compile.Ok) {
    std::printf("%s.c does not compile (cc %s -O2 -lglfw -lGLESv2 -lm)\n", name.c_str(),
                source.string().c_str());
    return {};
  }
  return binary;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace floors
