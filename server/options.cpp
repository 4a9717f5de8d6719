#include "server/options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/install_paths.h"

#ifndef LONGSHOT_CONTENT_DIR
#define LONGSHOT_CONTENT_DIR "content"
#endif
#ifndef LONGSHOT_VERSION
#define LONGSHOT_VERSION "unknown"  // the build sets it from the project's version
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

}  // namespace

std::string VersionLine() { return std::string("longshot-server ") + LONGSHOT_VERSION; }

const char* Usage() {
  return "usage: longshot-server [options]\n"
         "  --host ADDRESS          address to listen on (default 127.0.0.1; 0.0.0.0 for all)\n"
         "  --port N                port (default 8080; 0 picks a free one and prints it)\n"
         "  --db FILE|URI           SQLite file (default longshot.db) or postgresql://...\n"
         "  --threads N             HTTP worker threads (default 64)\n"
         "  --db-connections N      database connections (default: SQLite one per thread,\n"
         "                          PostgreSQL 16)\n"
         "  --session-seconds S     life of a session token (default 2592000 = 30 days)\n"
         "  --rate-address R[/B]    requests per second (burst B) per client address\n"
         "                          (default 100/200; 0 = no limit)\n"
         "  --rate-session R[/B]    requests per second (burst B) per session (default 20/60)\n"
         "  --content DIR           folder with distance_bounds.json (default the game's content)\n"
         "  --cors-origin ORIGIN    a web origin whose pages may call the server from a browser,\n"
         "                          e.g. https://play.example.com (repeat or separate with\n"
         "                          commas; default none: browsers refuse cross-origin calls)\n"
         "  --read-replica          the database is a read replica: no migrations, writes get 503\n"
         "  --test-faults           tests only: POST /v1/test/fail makes a route answer an error\n"
         "  --version               print the version and exit\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  options.ContentDirectory = InstallPaths::ContentFolder(LONGSHOT_CONTENT_DIR);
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
    } else if (arg == "--version") {
      options.ShowVersion = true;
    } else if (arg == "--read-replica") {
      options.Game.ReadReplica = true;
    } else if (arg == "--test-faults") {
      options.Game.TestFaults = true;
    } else if (arg == "--host" || arg == "--db" || arg == "--content") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (v->empty()) return error = arg + " needs a value", std::nullopt;
      if (arg == "--host")
        options.Host = *v;
      else if (arg == "--db")
        options.Db = *v;
      else
        options.ContentDirectory = *v;
    } else if (arg == "--cors-origin") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      std::size_t start = 0;
      for (;;) {
        const std::size_t comma = v->find(',', start);
        const std::string origin = v->substr(start, comma - start);
        if (!IsOrigin(origin))
          return error =
                     "--cors-origin needs origins like https://play.example.com (scheme, host "
                     "and port only; got \"" +
                     origin + "\")",
                 std::nullopt;
        options.Game.CorsOrigins.push_back(origin);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (arg == "--port") {
      const std::string* v = value();
      if (!v || !Number(*v, number) || number < 0 || number > 65535 || number != int(number))
        return error = "--port needs a whole number from 0 to 65535", std::nullopt;
      options.Port = static_cast<int>(number);
    } else if (arg == "--threads" || arg == "--db-connections") {
      const std::string* v = value();
      if (!v || !Number(*v, number) || number < 1 || number > 1024)
        return error = arg + " needs a whole number from 1 to 1024", std::nullopt;
      (arg == "--threads" ? options.Threads : options.Connections) =
          static_cast<std::size_t>(number);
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
