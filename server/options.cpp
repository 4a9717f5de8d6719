#include "server/options.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/install_paths.h"
#include "platform/option_parser.h"

#ifndef LONGSHOT_CONTENT_DIR
#define LONGSHOT_CONTENT_DIR "content"
#endif
#ifndef LONGSHOT_VERSION
#define LONGSHOT_VERSION "unknown"  // the build sets it from the project's version
#endif

namespace Server {
namespace {

constexpr double MaxRate = std::numeric_limits<double>::max();
// Whole numbers above this are not exact as doubles; a token's expiry stays far from overflowing.
constexpr double MaxSessionSeconds = 9007199254740992.0;  // 2^53

/// "RATE/BURST" or "RATE" (burst = twice the rate); "0" switches the limit off.
std::optional<RateLimit> ParseLimit(std::string_view text) {
  const std::size_t slash = text.find('/');
  const std::optional<double> rate = ParseDecimalIn(text.substr(0, slash), 0, MaxRate);
  if (!rate) return std::nullopt;
  if (slash == std::string_view::npos)
    return RateLimit{*rate, *rate > 0 ? std::max(*rate * 2, 1.0) : 0};
  const std::optional<double> burst = ParseDecimalIn(text.substr(slash + 1), 1, MaxRate);
  if (!burst) return std::nullopt;
  return RateLimit{*rate, *rate > 0 ? *burst : 0};
}

/// "scheme://host[:port]" as a browser sends it in Origin: http or https, no path, no slash.
bool IsOrigin(const std::string& text) {
  const std::size_t scheme = text.find("://");
  if (scheme == std::string::npos) return false;
  const std::string name = text.substr(0, scheme);
  const std::string host = text.substr(scheme + 3);
  if ((name != "http" && name != "https") || host.empty()) return false;
  for (const char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' &&
        c != '[' && c != ']')
      return false;
  return true;
}

/// Adds each of the comma-separated origins, or none if one of them is not an origin.
auto OriginsInto(std::vector<std::string>& origins) {
  return [&origins](const std::string& text) {
    std::vector<std::string> read;
    for (std::size_t start = 0;;) {
      const std::size_t comma = text.find(',', start);
      read.push_back(text.substr(start, comma - start));
      if (!IsOrigin(read.back())) return false;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    origins.insert(origins.end(), read.begin(), read.end());
    return true;
  };
}

/// Every option of `longshot-server`, taking its value into `options`.
std::vector<CommandOption> ServerOptions(Options& options) {
  GameServerSettings& game = options.Game;
  return {
      {"--help", "", "", "", SwitchOn(options.ShowHelp)},
      {"-h", "", "", "", SwitchOn(options.ShowHelp)},
      {"--host", "ADDRESS", "address to listen on (default 127.0.0.1; 0.0.0.0 for all)",
       "an address", StoreInto(options.Host, NonEmptyText())},
      {"--port", "N", "port (default 8080; 0 picks a free one and prints it)",
       "a whole number from 0 to 65535", StoreInto(options.Port, WholeNumberIn(0, 65535))},
      {"--db", "FILE|URI", "SQLite file (default longshot.db) or postgresql://...",
       "a file or a postgresql:// URI", StoreInto(options.Db, NonEmptyText())},
      {"--threads", "N", "HTTP worker threads (default 64)", "a whole number from 1 to 1024",
       StoreInto(options.Threads, WholeNumberIn(1, 1024))},
      {"--db-connections", "N",
       "database connections (default: SQLite one per thread,\n"
       "PostgreSQL 16)",
       "a whole number from 1 to 1024", StoreInto(options.Connections, WholeNumberIn(1, 1024))},
      {"--session-seconds", "S", "life of a session token (default 2592000 = 30 days)",
       "a whole number of seconds >= 1",
       StoreInto(game.SessionSeconds, WholeNumberIn(1, MaxSessionSeconds))},
      {"--rate-address", "R[/B]",
       "requests per second (burst B) per client address\n"
       "(default 100/200; 0 = no limit)",
       "RATE or RATE/BURST, e.g. 100/200", StoreInto(game.PerAddress, ParseLimit)},
      {"--rate-session", "R[/B]", "requests per second (burst B) per session (default 20/60)",
       "RATE or RATE/BURST, e.g. 20/60", StoreInto(game.PerSession, ParseLimit)},
      {"--content", "DIR", "folder with distance_bounds.json (default the game's content)",
       "a folder", StoreInto(options.ContentDirectory, NonEmptyText())},
      {"--cors-origin", "ORIGIN",
       "a web origin whose pages may call the server from a browser,\n"
       "e.g. https://play.example.com (repeat or separate with\n"
       "commas; default none: browsers refuse cross-origin calls)",
       "origins like https://play.example.com (scheme, host and port only)",
       OriginsInto(game.CorsOrigins)},
      {"--read-replica", "", "the database is a read replica: no migrations, writes get 503", "",
       SwitchOn(game.ReadReplica)},
      {"--test-faults", "", "tests only: POST /v1/test/fail makes a route answer an error", "",
       SwitchOn(game.TestFaults)},
      {"--version", "", "print the version and exit", "", SwitchOn(options.ShowVersion)},
  };
}

}  // namespace

std::string VersionLine() { return std::string("longshot-server ") + LONGSHOT_VERSION; }

std::string Usage() {
  Options unused;
  return "usage: longshot-server [options]\n" + CommandOptionsUsage(ServerOptions(unused));
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  options.ContentDirectory = InstallPaths::ContentFolder(LONGSHOT_CONTENT_DIR);
  if (!ReadCommandOptions(args, ServerOptions(options), error)) return std::nullopt;
  return options;
}

}  // namespace Server
