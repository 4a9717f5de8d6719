/*
 * Turns the arguments into one CommandLine in three steps: a table of options parses and
 * range-checks each value straight into the struct, the environment supplies a backend URL if
 * there is none yet, and a last check refuses options that conflict. A refusal gives a message and
 * no result. The same table produces the usage text, so an option's help sits beside its parser.
 * Table entries hold references into the struct they fill, which must therefore outlive them.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/option_parser.h"
#include "platform/scene.h"

#ifndef LONGSHOT_VERSION
#define LONGSHOT_VERSION "unknown"  // the build sets it from the project's version
#endif

namespace {

// Sizes past this cost more than any phone screen and make the interface's glyph atlas huge.
constexpr double MinSide = 16;
constexpr double MaxSide = 3840;  // 4K
// Below this frame time a run of a few seconds would take billions of frames; above the longest
// step the scene takes, a frame would count less time than asked.
constexpr double MinFixedDelta = 1e-4;
// Read from a default-built FrameTime, so the limit follows the scene's own step cap. The help of
// --fixed-dt spells it out as 0.1, and that text has to be changed by hand if the cap changes.
const double MaxFixedDelta = FrameTime{}.MaximumDeltaTime;
constexpr double MaxSeconds = 1e6;
// The smallest time above 0: a run of no time would end before it began.
constexpr double AboveZero = std::numeric_limits<double>::denorm_min();
// Counts above this are not exact as doubles.
constexpr double MaxFrames = 9007199254740992.0;  // 2^53
constexpr double MaxAdLoadDelay = 3600;
constexpr std::size_t MaxDeviceIdLength = 128;

struct Size {
  int Width = 0, Height = 0;
};

/// "WxH", each side a plain whole number from MinSide to MaxSide.
std::optional<Size> ParseSize(std::string_view text) {
  // The first x splits the text, so 1080x1920 gives 1080 and 1920. In 100x200x300 the second side
  // becomes 200x300, which the digit check refuses.
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto side = [](std::string_view digits) -> std::optional<int> {
    // Checked before the number parser runs, so signs, spaces, decimal points and exponents are
    // refused whatever that parser would accept. A missing side, as in 1080x, is refused here too.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    // The upper bound also guarantees that the value fits the int it is cast to.
    const auto value = ParseWholeNumberIn(digits, MinSide, MaxSide);
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
  };
  const std::optional<int> width = side(text.substr(0, x)), height = side(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return Size{*width, *height};
}

/// Decimal digits only, within 64 bits.
std::optional<unsigned long long> ParseSeed(std::string_view text) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so longer text is refused at
  // once, even when its extra digits are leading zeros. The digit check matters because strtoull
  // would accept a minus sign and wrap the value around.
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // Twenty digits can still overflow, as 99999999999999999999 does. strtoull reports that only
  // through errno and never clears it, so an older error would otherwise refuse a good seed.
  errno = 0;
  const unsigned long long seed = std::strtoull(std::string(text).c_str(), nullptr, 10);
  if (errno != 0) return std::nullopt;
  return seed;
}

// The returned setter keeps references to the two sides, and writes them only once the whole text
// has parsed, so a bad size leaves both defaults untouched. The optional flag records that a size
// was given, even one equal to the default.
auto ScreenInto(int& width, int& height, bool* given = nullptr) {
  return [&width, &height, given](const std::string& text) {
    const std::optional<Size> size = ParseSize(text);
    if (!size) return false;
    width = size->Width;
    height = size->Height;
    if (given) *given = true;
    return true;
  };
}

/// Every option of `longshot`, taking its value into `line`.
std::vector<CommandOption> GameOptions(CommandLine& line) {
  // Each entry holds the name, the value's placeholder, the help text, the wording of what is
  // expected, and the action that stores the value. The ranges in the texts are written by hand
  // and must be kept in step with the limits above.
  return {
      {"--headless", "",
       "no window: null renderer, silent audio, fixed frame time;\n"
       "needs --seconds, --frames or --script (it then runs until the\n"
       "script has played out and the last shot has ended)",
       "", SwitchOn(line.Headless)},
      {"--help", "", "", "", SwitchOn(line.ShowHelp)},
      {"-h", "", "", "", SwitchOn(line.ShowHelp)},
      // An empty folder must not quietly become the user's own profile.
      {"--data-dir", "DIR", "where the profile and settings are stored", "a folder",
       StoreInto(line.DataDirectory, NonEmptyText())},
      {"--seconds", "S", "run S seconds of game time (up to 1000000), then exit",
       "a number of seconds above 0, up to 1000000",
       StoreInto(line.Seconds, DecimalIn(AboveZero, MaxSeconds))},
      {"--frames", "N", "run N frames (a whole number >= 1), then exit", "a whole number >= 1",
       StoreInto(line.Frames, WholeNumberIn(1, MaxFrames))},
      {"--fixed-dt", "S", "frame time in seconds, 0.0001 to 0.1 (headless default 1/60)",
       "a number of seconds from 0.0001 to 0.1",
       StoreInto(line.FixedDelta, DecimalIn(MinFixedDelta, MaxFixedDelta))},
      {"--seed", "N", "seed of the game's random numbers, 0 to 2^64-1 (default 1)",
       "a whole number from 0 to 2^64-1", StoreInto(line.Seed, ParseSeed)},
      {"--screen", "WxH", "headless screen size in pixels, 16 to 3840 (default 1080x1920)",
       "a size like 1080x1920, each side 16 to 3840",
       ScreenInto(line.ScreenWidth, line.ScreenHeight, &line.ScreenGiven)},
      {"--window", "WxH", "window size in pixels, 16 to 3840 (default 540x960)",
       "a size like 540x960, each side 16 to 3840",
       ScreenInto(line.WindowWidth, line.WindowHeight)},
      {"--script", "FILE", "play timed pointer events and clicks from FILE (a regular file)",
       "a file name", StoreInto(line.Script, NonEmptyText())},
      {"--dump-state", "FILE", "write the game's state as JSON at exit", "a file name",
       StoreInto(line.DumpState, NonEmptyText())},
      {"--dump-every", "N",
       "with --dump-state: also write it every N frames while the game\n"
       "runs, for tests that watch a live game",
       "a whole number of frames >= 1", StoreInto(line.DumpEvery, WholeNumberIn(1, MaxFrames))},
      {"--screenshot", "FILE", "write the last frame as PNG at exit", "a file name",
       StoreInto(line.Screenshot, NonEmptyText())},
      {"--backend", "URL",
       "the game server, e.g. http://127.0.0.1:8080 (default: the\n"
       "environment variable LONGSHOT_BACKEND; none: play offline)",
       "a URL like http://127.0.0.1:8080", StoreInto(line.BackendUrl, AnyText())},
      {"--backend-ca", "FILE",
       "with an https:// backend: trust the certificates signed by\n"
       "the PEM file's (a private test certificate, say) instead of\n"
       "the system's",
       "a PEM file", StoreInto(line.BackendCaFile, NonEmptyText())},
      {"--device-id", "ID",
       "the identifier the development login sends (default: this\n"
       "installation's stable random identifier)",
       "1 to 128 characters",
       StoreInto(line.DeviceId,
                 [](std::string_view text) {
                   // The length is counted in bytes, so 64 two-byte UTF-8 letters already fill the
                   // limit.
                   return text.empty() || text.size() > MaxDeviceIdLength
                              ? std::nullopt
                              : std::optional<std::string>(text);
                 })},
      {"--ads", "MODE", "test ad network: normal, fail, no-fill or at-once",
       "normal, fail, no-fill or at-once", StoreInto(line.AdMode, ParseTestAdMode)},
      {"--ads-delay", "S", "seconds until the test network has an advert loaded",
       "a number of seconds from 0 to 3600",
       StoreInto(line.AdLoadDelay, DecimalIn(0, MaxAdLoadDelay))},
      {"--version", "", "print the version and exit", "", SwitchOn(line.ShowVersion)},
  };
}

// The error_code overload keeps a missing or unreachable path from throwing: it yields false, and
// the caller turns that into a message.
bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);  // follows links; never opens the file
}

/// What the options say together that none says alone; empty when they agree.
std::string Contradiction(const CommandLine& line) {
  if (!line.BackendUrl.empty() && line.BackendUrl.rfind("http://", 0) != 0 &&
      line.BackendUrl.rfind("https://", 0) != 0)
    return "the backend URL must start with http:// or https:// (got \"" + line.BackendUrl + "\")";
  // A directory, FIFO or device would block or fail only once the game is up.
  if (!line.Script.empty() && !IsRegularFile(line.Script))
    return "--script needs a regular file: " + line.Script.string();
  // An empty URL fails this prefix test as well, so a certificate file without any backend is
  // refused.
  if (!line.BackendCaFile.empty() && line.BackendUrl.rfind("https://", 0) != 0)
    return "--backend-ca needs an https:// backend";
  if (!line.BackendCaFile.empty() && !IsRegularFile(line.BackendCaFile))
    return "--backend-ca needs a readable PEM file: " + line.BackendCaFile.string();
  // The periodic dump is written to the same file as the final one, so it needs that name.
  if (line.DumpEvery && line.DumpState.empty()) return "--dump-every needs --dump-state FILE";
  // Without a window to close, such a run would have nothing to end it. Help and version requests
  // are exempt, so --headless --help passes.
  if (line.Headless && !line.Seconds && !line.Frames && line.Script.empty() && !line.ShowHelp &&
      !line.ShowVersion)
    return "a headless run needs --seconds, --frames or --script";
  return "";
}

}  // namespace

std::string CommandLineUsage() {
  // Only the table's texts are used here, but building it needs a struct for its actions to refer
  // to.
  CommandLine unused;
  return "usage: longshot [options]\n" + CommandOptionsUsage(GameOptions(unused)) +
         "exit status: 0 done, 1 failed, 2 bad command line, 3 headless run whose progress could\n"
         "not be loaded or saved\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine line;
  if (!ReadCommandOptions(args, GameOptions(line), error)) return std::nullopt;
  // Filled in before the combined check, so a URL from the environment must pass the same prefix
  // test and can be paired with --backend-ca. The option wins over the variable, and an empty
  // variable counts as unset.
  if (line.BackendUrl.empty())
    if (const char* url = std::getenv("LONGSHOT_BACKEND"); url && *url) line.BackendUrl = url;
  // On success this also leaves the caller's error text empty.
  error = Contradiction(line);
  if (!error.empty()) return std::nullopt;
  return line;
}

std::string VersionLine() { return std::string("longshot ") + LONGSHOT_VERSION; }

std::filesystem::path DefaultDataDirectory() {
  // An empty variable is treated as unset; otherwise the result would be the relative path
  // longshot, which depends on the working directory. The last fallback is relative to it by
  // design of the order: it is reached only when neither variable has a value.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "longshot";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "longshot";
  return "longshot-data";
}
