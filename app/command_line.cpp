#include "app/command_line.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool ParseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  const long w = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + x) return false;
  const long h = std::strtol(text.c_str() + x + 1, &end, 10);
  if (*end != '\0' || errno != 0 || w < 16 || h < 16 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && errno == 0;
}

}  // namespace

const char* CommandLineUsage() {
  return "usage: longshot [options]\n"
         "  --headless           no window: null renderer, silent audio, fixed frame time\n"
         "  --data-dir DIR       where the profile and settings are stored\n"
         "  --seconds S          run S seconds of game time, then exit\n"
         "  --frames N           run N frames, then exit\n"
         "  --fixed-dt S         frame time in seconds (headless default 1/60)\n"
         "  --seed N             seed of the game's random numbers (default 1)\n"
         "  --screen WxH         headless screen size in pixels (default 1080x1920)\n"
         "  --window WxH         window size in pixels (default 540x960)\n"
         "  --script FILE        play timed pointer events and clicks from FILE\n"
         "  --dump-state FILE    write the game's state as JSON at exit\n"
         "  --screenshot FILE    write the last frame as PNG at exit\n"
         "  --ads MODE           test ad network: normal, fail, no-fill or at-once\n"
         "  --ads-delay S        seconds until the test network has an advert loaded\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    double number = 0;
    if (arg == "--headless") {
      line.Headless = true;
    } else if (arg == "--help" || arg == "-h") {
      line.ShowHelp = true;
    } else if (arg == "--data-dir") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      line.DataDirectory = *v;
    } else if (arg == "--seconds") {
      const std::string* v = value();
      if (!v || !ParseNumber(*v, number) || number < 0)
        return error = "--seconds needs a number >= 0", std::nullopt;
      line.Seconds = number;
    } else if (arg == "--frames") {
      const std::string* v = value();
      if (!v || !ParseNumber(*v, number) || number < 0)
        return error = "--frames needs a whole number >= 0", std::nullopt;
      line.Frames = static_cast<long long>(number);
    } else if (arg == "--fixed-dt") {
      const std::string* v = value();
      if (!v || !ParseNumber(*v, number) || number <= 0 || number > 1)
        return error = "--fixed-dt needs a number of seconds in (0, 1]", std::nullopt;
      line.FixedDelta = static_cast<float>(number);
    } else if (arg == "--seed") {
      const std::string* v = value();
      if (!v || !ParseNumber(*v, number) || number < 0)
        return error = "--seed needs a whole number >= 0", std::nullopt;
      line.Seed = static_cast<unsigned long long>(number);
    } else if (arg == "--screen" || arg == "--window") {
      const std::string* v = value();
      int w = 0, h = 0;
      if (!v || !ParseSize(*v, w, h))
        return error = arg + " needs a size like 1080x1920", std::nullopt;
      if (arg == "--screen") {
        line.ScreenWidth = w;
        line.ScreenHeight = h;
        line.ScreenGiven = true;
      } else {
        line.WindowWidth = w;
        line.WindowHeight = h;
      }
    } else if (arg == "--ads") {
      const std::string* v = value();
      line.AdMode = v ? ParseTestAdMode(*v) : std::nullopt;
      if (!line.AdMode) return error = "--ads needs normal, fail, no-fill or at-once", std::nullopt;
    } else if (arg == "--ads-delay") {
      const std::string* v = value();
      if (!v || !ParseNumber(*v, number) || number < 0 || number > 3600)
        return error = "--ads-delay needs a number of seconds from 0 to 3600", std::nullopt;
      line.AdLoadDelay = static_cast<float>(number);
    } else if (arg == "--script" || arg == "--dump-state" || arg == "--screenshot") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      (arg == "--script"       ? line.Script
       : arg == "--dump-state" ? line.DumpState
                               : line.Screenshot) = *v;
    } else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  return line;
}

std::filesystem::path DefaultDataDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "longshot";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "longshot";
  return "longshot-data";
}
