/*
 * Turns the command line into an Options value. One table, built by ServerOptions, ties each
 * option's name and help to an action that checks the text and writes it into a field; both
 * ParseOptions and Usage build on that table, so help and parsing stay in step. The actions hold
 * references into the Options object they were made for, which therefore has to outlive the table.
 * Defaults and the environment are applied first, the arguments last.
 */
#include "server/options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "platform/install_paths.h"
#include "platform/option_parser.h"

#ifndef LONGSHOT_CONTENT_DIR
// Used when the build names no folder; ParseOptions hands it to InstallPaths::ContentFolder to get
// the default that --content replaces.
#define LONGSHOT_CONTENT_DIR "content"
#endif
#ifndef LONGSHOT_VERSION
#define LONGSHOT_VERSION "unknown"  // the build sets it from the project's version
#endif

namespace Server {
namespace {

// The largest finite double, so rates and bursts have no practical ceiling of their own.
constexpr double MaxRate = std::numeric_limits<double>::max();
// Whole numbers above this are not exact as doubles; a token's expiry stays far from overflowing.
constexpr double MaxSessionSeconds = 9007199254740992.0;  // 2^53

/// "RATE/BURST" or "RATE" (burst = twice the rate); "0" switches the limit off.
std::optional<RateLimit> ParseLimit(std::string_view text) {
  // Without a slash, find gives npos and substr(0, npos) takes the whole text as the rate.
  const std::size_t slash = text.find('/');
  const std::optional<double> rate = ParseDecimalIn(text.substr(0, slash), 0, MaxRate);
  if (!rate) return std::nullopt;
  // "100" gives 100/200. A slow rate still gets a burst of at least 1: "0.2" would double to 0.4
  // and is raised to 1. A rate of 0 gets burst 0.
  if (slash == std::string_view::npos)
    return RateLimit{*rate, *rate > 0 ? std::max(*rate * 2, 1.0) : 0};
  // A written burst must be at least 1, and it is checked even when the rate is 0: "0/5" is
  // accepted and becomes 0/0, but "0/0.5" is refused.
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
  // The host part keeps its port, hence the colon; brackets allow an IPv6 address such as [::1]. A
  // slash is not in the set, so a path or even a trailing slash makes the origin invalid. The cast
  // is needed because isalnum is undefined for negative char values.
  for (const char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' &&
        c != '[' && c != ']')
      return false;
  return true;
}

/// An IPv4 or IPv6 address in its usual text form (what the server sees as a peer).
bool IsIpAddress(const std::string& text) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, text.c_str(), bytes) == 1 ||
         inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

// Refuses the empty items that ListInto produces from "a,,b", a trailing comma or an empty value.
bool IsNotEmpty(const std::string& text) { return !text.empty(); }

/// Adds each of the comma-separated items, or none if one of them is not `valid`.
auto ListInto(std::vector<std::string>& items, std::function<bool(const std::string&)> valid) {
  // The returned action keeps a reference to `items` but its own copy of `valid`, so the list must
  // live as long as the action does.
  return [&items, valid](const std::string& text) {
    // Items are gathered here first, so a bad one late in the text leaves `items` as it was.
    std::vector<std::string> read;
    for (std::size_t start = 0;;) {
      const std::size_t comma = text.find(',', start);
      // At the last item comma is npos, and npos - start is still at least the length that
      // remains, so substr stops at the end of the text. "a,b" reads "a" from 0, then "b" from 2.
      read.push_back(text.substr(start, comma - start));
      if (!valid(read.back())) return false;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // Appending, not replacing, is what lets an option be repeated: its values add up over the
    // command line.
    items.insert(items.end(), read.begin(), read.end());
    return true;
  };
}

/// A number of seconds from 0.05 to an hour, kept to the millisecond.
auto SecondsInto(std::chrono::milliseconds& target) {
  return [&target](const std::string& text) {
    const std::optional<double> seconds = ParseDecimalIn(text, 0.05, 3600);
    if (!seconds) return false;
    // Rounds to the nearest millisecond, since a cast would lose one whenever the product falls
    // just under a whole number. 0.05 becomes 50 ms and 0.0625 (62.5) becomes 63 ms.
    target = std::chrono::milliseconds(std::llround(*seconds * 1000));
    return true;
  };
}

/// Every option of `longshot-server`, taking its value into `options`.
std::vector<CommandOption> ServerOptions(Options& options) {
  // These are references, not copies: the actions below must write into the caller's `options`.
  // The caller keeps that object alive and in place while it uses the returned list.
  GameServerSettings& game = options.Game;
  HttpServerSettings& http = options.Http;
  HttpLimits& limits = options.Http.Limits;
  return {
      {"--help", "", "", "", SwitchOn(options.ShowHelp)},
      {"-h", "", "", "", SwitchOn(options.ShowHelp)},
      {"--host", "ADDRESS", "address to listen on (default 127.0.0.1; 0.0.0.0 for all)",
       "an address", StoreInto(http.Host, NonEmptyText())},
      {"--port", "N", "port (default 8080; 0 picks a free one and prints it)",
       "a whole number from 0 to 65535", StoreInto(http.Port, WholeNumberIn(0, 65535))},
      {"--db", "FILE|URI",
       "SQLite file or postgresql://... (default: the environment\n"
       "variable LONGSHOT_DB, which keeps a password out of the\n"
       "process list, else longshot.db)",
       "a file or a postgresql:// URI", StoreInto(options.Db, NonEmptyText())},
      {"--threads", "N",
       "threads that run requests and their database calls\n"
       "(default: SQLite 4, PostgreSQL one per connection)",
       "a whole number from 1 to 1024", StoreInto(options.WorkThreads, WholeNumberIn(1, 1024))},
      {"--io-threads", "N", "threads that read and write the connections (default 2)",
       "a whole number from 1 to 64", StoreInto(http.NetworkThreads, WholeNumberIn(1, 64))},
      {"--db-connections", "N",
       "database connections (default: SQLite one per thread (and\n"
       "one of its own for the login writer), PostgreSQL 16)",
       "a whole number from 1 to 1024", StoreInto(options.Connections, WholeNumberIn(1, 1024))},
      {"--max-connections", "N",
       "open connections in all (default 10000; over it a new one\n"
       "is closed at once)",
       "a whole number from 1 to 1000000",
       StoreInto(limits.MaxConnections, WholeNumberIn(1, 1'000'000))},
      {"--max-connections-per-address", "N",
       "open connections from one client address (default 256)", "a whole number from 1 to 1000000",
       StoreInto(limits.MaxConnectionsPerAddress, WholeNumberIn(1, 1'000'000))},
      {"--request-seconds", "S", "time for a request's head and body (default 10)",
       "a number of seconds from 0.05 to 3600", SecondsInto(limits.RequestDeadline)},
      {"--idle-seconds", "S",
       "time a kept-alive connection may wait for its next\n"
       "request (default 5)",
       "a number of seconds from 0.05 to 3600", SecondsInto(limits.IdleLimit)},
      {"--stop-seconds", "S",
       "on SIGTERM, time for the requests in flight before their\n"
       "connections are cut (default 10)",
       "a number of seconds from 0.05 to 3600", SecondsInto(limits.StopDeadline)},
      {"--trusted-proxy", "ADDRESS",
       "a proxy in front (nginx) whose X-Forwarded-For names the\n"
       "client, for the per-address limits (repeat or separate\n"
       "with commas)",
       "IP addresses", ListInto(http.TrustedProxies, IsIpAddress)},
      {"--session-seconds", "S", "life of a session token (default 2592000 = 30 days)",
       "a whole number of seconds >= 1",
       StoreInto(game.SessionSeconds, WholeNumberIn(1, MaxSessionSeconds))},
      {"--sessions-per-account", "N",
       "sessions an account keeps; a login ends the oldest beyond\n"
       "them (default 4)",
       "a whole number from 1 to 1000", StoreInto(game.SessionsPerAccount, WholeNumberIn(1, 1000))},
      {"--allow-dev-login", "",
       "take logins of kind \"custom\" (the development tools' and\n"
       "the tests'); refused by default",
       "", SwitchOn(game.AllowDevLogin)},
      {"--rate-address", "R[/B]",
       "requests per second (burst B) per client address\n"
       "(default 100/200; 0 = no limit)",
       "RATE or RATE/BURST, e.g. 100/200", StoreInto(game.PerAddress, ParseLimit)},
      {"--rate-session", "R[/B]", "requests per second (burst B) per session (default 20/60)",
       "RATE or RATE/BURST, e.g. 20/60", StoreInto(game.PerSession, ParseLimit)},
      {"--content", "DIR", "folder with progress_bounds.json (default the game's content)",
       "a folder", StoreInto(options.ContentDirectory, NonEmptyText())},
      {"--cors-origin", "ORIGIN",
       "a web origin whose pages may call the server from a browser,\n"
       "e.g. https://play.example.com (repeat or separate with\n"
       "commas; default none: browsers refuse cross-origin calls)",
       "origins like https://play.example.com (scheme, host and port only)",
       ListInto(game.CorsOrigins, IsOrigin)},
      {"--read-replica", "", "the database is a read replica: no migrations, writes get 503", "",
       SwitchOn(game.ReadReplica)},
      {"--backup", "FILE",
       "copy the SQLite database (live or not) consistently to\n"
       "FILE, which must not exist, and exit (PostgreSQL: pg_dump)",
       "a file", StoreInto(options.BackupTo, NonEmptyText())},
      {"--review", "",
       "list the scores that wait for review before the public\nboard shows them, and exit", "",
       SwitchOn(options.Review)},
      {"--review-accept", "IDS",
       "show these players' waiting scores on the board, and exit\n"
       "(player identifiers separated by commas)",
       "player identifiers", ListInto(options.ReviewAccept, IsNotEmpty)},
      {"--review-reject", "IDS", "remove these players' waiting scores, and exit",
       "player identifiers", ListInto(options.ReviewReject, IsNotEmpty)},
      {"--test-faults", "", "tests only: POST /v1/test/fail makes a route answer an error", "",
       SwitchOn(game.TestFaults)},
      {"--version", "", "print the version and exit", "", SwitchOn(options.ShowVersion)},
  };
}

}  // namespace

// The std::string comes first because two plain C strings cannot be joined with +. A build that
// sets no version gives "longshot-server unknown".
std::string VersionLine() { return std::string("longshot-server ") + LONGSHOT_VERSION; }

std::string Usage() {
  // The table can only be built against an Options object, so a throwaway one serves here; it
  // lives until the usage text is made.
  Options unused;
  return "usage: longshot-server [options]\n" + CommandOptionsUsage(ServerOptions(unused));
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  // Set before the arguments are read, so that --content can override it.
  options.ContentDirectory = InstallPaths::ContentFolder(LONGSHOT_CONTENT_DIR);
  // An empty LONGSHOT_DB counts as unset and leaves the default file name. This must stay ahead of
  // ReadCommandOptions: --db then wins over the environment.
  if (const char* db = std::getenv("LONGSHOT_DB"); db && *db) options.Db = db;
  // The table is a temporary that ends with this statement, so no action still points into
  // `options` when it is returned. A refused command line drops the half-filled object, and the
  // caller gets nullopt.
  if (!ReadCommandOptions(args, ServerOptions(options), error)) return std::nullopt;
  return options;
}

}  // namespace Server
