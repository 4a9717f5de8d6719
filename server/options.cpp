#include "server/options.h"

#include <arpa/inet.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#ifndef LONGSHOT_CONTENT_DIR
#define LONGSHOT_CONTENT_DIR "content"
#endif

namespace Server {
namespace {

bool Number(const std::string& text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && errno == 0;
}

/// "RATE/BURST" or "RATE" (burst = twice the rate); "0" switches the limit off.
bool ParseLimit(const std::string& text, RateLimit& limit) {
  const std::size_t slash = text.find('/');
  double rate = 0, burst = 0;
  if (!Number(text.substr(0, slash), rate) || rate < 0) return false;
  if (slash == std::string::npos)
    burst = rate * 2;
  else if (!Number(text.substr(slash + 1), burst) || burst < 1)
    return false;
  limit = {rate, rate > 0 ? std::max(burst, 1.0) : 0};
  return true;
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

/// "a,b,c" -> {"a", "b", "c"}; an empty part stays (and is refused by its check).
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

/// An IPv4 or IPv6 address in its usual text form (what the server sees as a peer).
bool IsIpAddress(const std::string& text) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, text.c_str(), bytes) == 1 ||
         inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

}  // namespace

const char* Usage() {
  return "usage: longshot-server [options]\n"
         "  --host ADDRESS          address to listen on (default 127.0.0.1; 0.0.0.0 for all)\n"
         "  --port N                port (default 8080; 0 picks a free one and prints it)\n"
         "  --db FILE|URI           SQLite file (default longshot.db) or postgresql://...\n"
         "  --threads N             threads that run requests and their database calls\n"
         "                          (default: SQLite 4, PostgreSQL one per connection)\n"
         "  --io-threads N          threads that read and write the connections (default 2)\n"
         "  --db-connections N      database connections (default: SQLite one per thread,\n"
         "                          PostgreSQL 16)\n"
         "  --max-connections N     open connections in all (default 10000; over it a new one\n"
         "                          is closed at once)\n"
         "  --max-connections-per-address N\n"
         "                          open connections from one client address (default 256)\n"
         "  --request-seconds S     time for a request's head and body (default 10)\n"
         "  --idle-seconds S        time a kept-alive connection may wait for its next request\n"
         "                          (default 5)\n"
         "  --stop-seconds S        on SIGTERM, time for the requests in flight before their\n"
         "                          connections are cut (default 10)\n"
         "  --trusted-proxy ADDRESS the address of a proxy in front (nginx) whose\n"
         "                          X-Forwarded-For names the client, for the per-address\n"
         "                          limits (repeat or separate with commas)\n"
         "  --session-seconds S     life of a session token (default 2592000 = 30 days)\n"
         "  --sessions-per-account N\n"
         "                          sessions an account keeps; a login ends the oldest beyond\n"
         "                          them (default 4)\n"
         "  --allow-dev-login       take logins of kind \"custom\" (the development tools' and\n"
         "                          the tests'); refused by default\n"
         "  --rate-address R[/B]    requests per second (burst B) per client address\n"
         "                          (default 100/200; 0 = no limit)\n"
         "  --rate-session R[/B]    requests per second (burst B) per session (default 20/60)\n"
         "  --content DIR           folder with progress_bounds.json (default the game's content)\n"
         "  --cors-origin ORIGIN    a web origin whose pages may call the server from a browser,\n"
         "                          e.g. https://play.example.com (repeat or separate with\n"
         "                          commas; default none: browsers refuse cross-origin calls)\n"
         "  --read-replica          the database is a read replica: no migrations, writes get 503\n"
         "  --backup FILE           copy the SQLite database (live or not) consistently to FILE,\n"
         "                          which must not exist, and exit (PostgreSQL: use pg_dump)\n"
         "  --review                list the scores that wait for review before the public\n"
         "                          board shows them, and exit\n"
         "  --review-accept IDS     show these players' waiting scores on the board, and exit\n"
         "  --review-reject IDS     remove these players' waiting scores, and exit (players\n"
         "                          separated by commas)\n"
         "  --test-faults           tests only: POST /v1/test/fail makes a route answer an error\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  options.ContentDirectory = LONGSHOT_CONTENT_DIR;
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
    if (arg == "--help" || arg == "-h") {
      options.ShowHelp = true;
    } else if (arg == "--read-replica") {
      options.Game.ReadReplica = true;
    } else if (arg == "--review") {
      options.Review = true;
    } else if (arg == "--review-accept" || arg == "--review-reject") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      for (const std::string& player : SplitCommas(*v)) {
        if (player.empty()) return error = arg + " needs player identifiers", std::nullopt;
        (arg == "--review-accept" ? options.ReviewAccept : options.ReviewReject).push_back(player);
      }
    } else if (arg == "--allow-dev-login") {
      options.Game.AllowDevLogin = true;
    } else if (arg == "--sessions-per-account") {
      const std::string* v = value();
      if (!v || !Number(*v, number) || number < 1 || number > 1000 || number != int(number))
        return error = arg + " needs a whole number from 1 to 1000", std::nullopt;
      options.Game.SessionsPerAccount = static_cast<int>(number);
    } else if (arg == "--test-faults") {
      options.Game.TestFaults = true;
    } else if (arg == "--host" || arg == "--db" || arg == "--content" || arg == "--backup") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (v->empty()) return error = arg + " needs a value", std::nullopt;
      if (arg == "--host")
        options.Http.Host = *v;
      else if (arg == "--db")
        options.Db = *v;
      else if (arg == "--backup")
        options.BackupTo = *v;
      else
        options.ContentDirectory = *v;
    } else if (arg == "--cors-origin") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      for (const std::string& origin : SplitCommas(*v)) {
        if (!IsOrigin(origin))
          return error =
                     "--cors-origin needs origins like https://play.example.com (scheme, host "
                     "and port only; got \"" +
                     origin + "\")",
                 std::nullopt;
        options.Game.CorsOrigins.push_back(origin);
      }
    } else if (arg == "--port") {
      const std::string* v = value();
      if (!v || !Number(*v, number) || number < 0 || number > 65535 || number != int(number))
        return error = "--port needs a whole number from 0 to 65535", std::nullopt;
      options.Http.Port = static_cast<int>(number);
    } else if (arg == "--threads" || arg == "--db-connections" || arg == "--io-threads") {
      const std::string* v = value();
      if (!v || !Number(*v, number) || number < 1 || number > 1024 || number != int(number))
        return error = arg + " needs a whole number from 1 to 1024", std::nullopt;
      (arg == "--threads"      ? options.Http.WorkThreads
       : arg == "--io-threads" ? options.Http.NetworkThreads
                               : options.Connections) = static_cast<std::size_t>(number);
    } else if (arg == "--max-connections" || arg == "--max-connections-per-address") {
      const std::string* v = value();
      if (!v || !Number(*v, number) || number < 1 || number > 1'000'000 || number != int(number))
        return error = arg + " needs a whole number from 1 to 1000000", std::nullopt;
      (arg == "--max-connections" ? options.Http.Limits.MaxConnections
                                  : options.Http.Limits.MaxConnectionsPerAddress) =
          static_cast<std::size_t>(number);
    } else if (arg == "--request-seconds" || arg == "--idle-seconds" || arg == "--stop-seconds") {
      const std::string* v = value();
      if (!v || !Number(*v, number) || number < 0.05 || number > 3600)
        return error = arg + " needs a number of seconds from 0.05 to 3600", std::nullopt;
      (arg == "--request-seconds" ? options.Http.Limits.RequestDeadline
       : arg == "--idle-seconds"  ? options.Http.Limits.IdleLimit
                                  : options.Http.Limits.StopDeadline) =
          std::chrono::milliseconds(static_cast<std::int64_t>(number * 1000));
    } else if (arg == "--trusted-proxy") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      for (const std::string& address : SplitCommas(*v)) {
        if (!IsIpAddress(address))
          return error = "--trusted-proxy needs IP addresses (got \"" + address + "\")",
                 std::nullopt;
        options.Http.TrustedProxies.push_back(address);
      }
    } else if (arg == "--session-seconds") {
      const std::string* v = value();
      if (!v || !Number(*v, number) || number < 1)
        return error = "--session-seconds needs a number of seconds >= 1", std::nullopt;
      options.Game.SessionSeconds = static_cast<std::int64_t>(number);
    } else if (arg == "--rate-address" || arg == "--rate-session") {
      const std::string* v = value();
      if (!v || !ParseLimit(*v, arg == "--rate-address" ? options.Game.PerAddress
                                                        : options.Game.PerSession))
        return error = arg + " needs RATE or RATE/BURST, e.g. 100/200", std::nullopt;
    } else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace Server
