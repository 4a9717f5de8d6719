#include "app/command_line.h"

#ifndef LONGSHOT_VERSION
#define LONGSHOT_VERSION "unknown"  // the build sets it from the project's version
#endif

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Sizes past this cost more than any phone screen and make the interface's glyph atlas huge.
constexpr long MinSide = 16;
constexpr long MaxSide = 3840;  // 4K
// Below this frame time a run of a few seconds would take billions of frames.
constexpr double MinFixedDelta = 1e-4;
constexpr double MaxSeconds = 1e6;
// Counts above this are not exact as doubles.
constexpr double MaxFrames = 9007199254740992.0;  // 2^53

bool ParseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || text[0] == '-' || text[0] == '+' || text[x + 1] == '-' ||
      text[x + 1] == '+')
    return false;
  char* end = nullptr;
  errno = 0;
  const long w = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + x) return false;
  const long h = std::strtol(text.c_str() + x + 1, &end, 10);
  if (*end != '\0' || end == text.c_str() + x + 1 || errno != 0 || w < MinSide || h < MinSide ||
      w > MaxSide || h > MaxSide)
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

/// A finite decimal number and nothing else (no NaN, no infinity, no trailing text).
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return *end == '\0' && errno == 0 && std::isfinite(value);
}

/// A count: a whole number from `min` to 2^53 (1e3 is a count, 1.5 is not).
bool ParseCount(const std::string& text, double min, long long& count) {
  double value = 0;
  if (!ParseNumber(text, value) || value < min || value > MaxFrames || std::trunc(value) != value)
    return false;
  count = static_cast<long long>(value);
  return true;
}

/// Decimal digits only, within 64 bits.
bool ParseSeed(const std::string& text, unsigned long long& seed) {
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  char* end = nullptr;
  errno = 0;
  seed = std::strtoull(text.c_str(), &end, 10);
  return *end == '\0' && errno == 0;
}

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);  // follows links; never opens the file
}

}  // namespace

const char* CommandLineUsage() {
  return "usage: longshot [options]\n"
         "  --headless           no window: null renderer, silent audio, fixed frame time;\n"
         "                       needs --seconds, --frames or --script (it then runs until the\n"
         "                       script has played out and the last shot has ended)\n"
         "  --data-dir DIR       where the profile and settings are stored\n"
         "  --seconds S          run S seconds of game time (up to 1000000), then exit\n"
         "  --frames N           run N frames (a whole number >= 1), then exit\n"
         "  --fixed-dt S         frame time in seconds, 0.0001 to 1 (headless default 1/60)\n"
         "  --seed N             seed of the game's random numbers, 0 to 2^64-1 (default 1)\n"
         "  --screen WxH         headless screen size in pixels, 16 to 3840 (default 1080x1920)\n"
         "  --window WxH         window size in pixels, 16 to 3840 (default 540x960)\n"
         "  --script FILE        play timed pointer events and clicks from FILE (a regular file)\n"
         "  --dump-state FILE    write the game's state as JSON at exit\n"
         "  --screenshot FILE    write the last frame as PNG at exit\n"
         "  --backend URL        the game server, e.g. http://127.0.0.1:8080 (default: the\n"
         "                       environment variable LONGSHOT_BACKEND; none: play offline)\n"
         "  --device-id ID       the identifier the development login sends (default: this\n"
         "                       installation's stable random identifier)\n"
         "  --ads MODE           test ad network: normal, fail, no-fill or at-once\n"
         "  --ads-delay S        seconds until the test network has an advert loaded\n"
         "  --version            print the version and exit\n"
         "exit status: 0 done, 1 failed, 2 bad command line, 3 headless run whose progress could\n"
         "not be loaded or saved\n";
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
    } else if (arg == "--version") {
      line.ShowVersion = true;
    } else if (arg == "--data-dir") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      // An empty folder must not quietly become the user's own profile.
      if (v->empty()) return error = "--data-dir needs a folder", std::nullopt;
      line.DataDirectory = *v;
    } else if (arg == "--seconds") {
      const std::string* v = value();
      if (!v || !ParseNumber(*v, number) || !(number > 0) || number > MaxSeconds)
        return error = "--seconds needs a number of seconds above 0, up to 1000000", std::nullopt;
      line.Seconds = number;
    } else if (arg == "--frames") {
      const std::string* v = value();
      long long frames = 0;
      if (!v || !ParseCount(*v, 1, frames))
        return error = "--frames needs a whole number >= 1", std::nullopt;
      line.Frames = frames;
    } else if (arg == "--fixed-dt") {
      const std::string* v = value();
      if (!v || !ParseNumber(*v, number) || number < MinFixedDelta || number > 1)
        return error = "--fixed-dt needs a number of seconds from 0.0001 to 1", std::nullopt;
      line.FixedDelta = static_cast<float>(number);
    } else if (arg == "--seed") {
      const std::string* v = value();
      if (!v || !ParseSeed(*v, line.Seed))
        return error = "--seed needs a whole number from 0 to 2^64-1", std::nullopt;
    } else if (arg == "--screen" || arg == "--window") {
      const std::string* v = value();
      int w = 0, h = 0;
      if (!v || !ParseSize(*v, w, h))
        return error = arg + " needs a size like 1080x1920, each side 16 to 3840", std::nullopt;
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
      if (v->empty()) return error = arg + " needs a file name", std::nullopt;
      (arg == "--script"       ? line.Script
       : arg == "--dump-state" ? line.DumpState
                               : line.Screenshot) = *v;
    } else if (arg == "--backend" || arg == "--device-id") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (arg == "--device-id") {
        if (v->empty() || v->size() > 128)
          return error = "--device-id needs 1 to 128 characters", std::nullopt;
        line.DeviceId = *v;
      } else {
        line.BackendUrl = *v;
      }
    } else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  if (line.BackendUrl.empty())
    if (const char* url = std::getenv("LONGSHOT_BACKEND"); url && *url) line.BackendUrl = url;
  if (!line.BackendUrl.empty() && line.BackendUrl.rfind("http://", 0) != 0 &&
      line.BackendUrl.rfind("https://", 0) != 0)
    return error = "the backend URL must start with http:// or https:// (got \"" + line.BackendUrl +
                   "\")",
           std::nullopt;
  // A directory, FIFO or device would block or fail only once the game is up.
  if (!line.Script.empty() && !IsRegularFile(line.Script))
    return error = "--script needs a regular file: " + line.Script.string(), std::nullopt;
  if (line.Headless && !line.Seconds && !line.Frames && line.Script.empty() && !line.ShowHelp &&
      !line.ShowVersion)
    return error = "a headless run needs --seconds, --frames or --script", std::nullopt;
  return line;
}

std::string VersionLine() { return std::string("longshot ") + LONGSHOT_VERSION; }

std::filesystem::path DefaultDataDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "longshot";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "longshot";
  return "longshot-data";
}
