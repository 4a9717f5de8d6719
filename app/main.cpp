// longshot: plays the game in a window, or headless for tests, scripted play and benchmarks.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/application.h"
#include "app/command_line.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // One heap for every thread: the world is built on a worker at start-up, and memory it frees in
  // a heap of its own would stay there, out of the frame loop's reach (about 3.5 MB of the peak).
  // The game's threads allocate little once it runs, so they do not queue for the one heap.
  mallopt(M_ARENA_MAX, 1);
#endif
  std::string error;
  const std::optional<CommandLine> line =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    std::fprintf(stderr, "longshot: %s\n%s", error.c_str(), CommandLineUsage().c_str());
    return 2;
  }
  if (line->ShowHelp) {
    std::fputs(CommandLineUsage().c_str(), stdout);
    return 0;
  }
  if (line->ShowVersion) {
    std::puts(VersionLine().c_str());
    return 0;
  }
  Application application(*line);
  const int exitCode = application.Run();
  application.CloseForExit();
  // The game has saved what it keeps and closed its window; what is left is memory (the world's
  // and the libraries'), whose freeing piece by piece nobody waits for. Leave without it, the
  // application not taken apart (a sound still being made on its worker is dropped with the
  // process).
  std::fflush(nullptr);
  std::_Exit(exitCode);
}
