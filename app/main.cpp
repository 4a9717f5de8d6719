// longshot: plays the game in a window, or headless for tests, scripted play and benchmarks.
#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"

int main(int argc, char** argv) {
  std::string error;
  const std::optional<CommandLine> line =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    std::fprintf(stderr, "longshot: %s\n%s", error.c_str(), CommandLineUsage());
    return 2;
  }
  if (line->ShowHelp) {
    std::fputs(CommandLineUsage(), stdout);
    return 0;
  }
  Application application(*line);
  return application.Run();
}
