// The `longshot-server` command line: where it listens, which database it keeps (a SQLite file or
// a PostgreSQL URI), its threads, connection limits and deadlines, trusted proxies, session life,
// rate limits, the content folder of the progress bounds, and the commands that do not serve
// (--backup, --review).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/game_server.h"
#include "server/http_server.h"

namespace Server {

struct Options {
  HttpServerSettings Http;  // where it listens (port 0: any free one, printed at start), limits
  /// Http.WorkThreads when given; else 4 on SQLite, one per connection on PostgreSQL.
  std::optional<std::size_t> WorkThreads;
  std::string Db = "longshot.db";
  std::size_t Connections = 0;  // database connections; 0: one per work thread (SQLite), 16
                                // (PostgreSQL)
  std::filesystem::path ContentDirectory;
  GameServerSettings Game;
  bool ShowHelp = false;
  bool ShowVersion = false;
  /// Not empty: copy the SQLite database consistently to this file and exit (no serving).
  std::string BackupTo;
  /// --review: list the scores waiting for review and exit; with players named, show
  /// (ReviewAccept) or remove (ReviewReject) theirs.
  bool Review = false;
  std::vector<std::string> ReviewAccept, ReviewReject;
};

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();
/// "longshot-server 1.2.3": the version the build was given (the project's, in CMakeLists.txt).
std::string VersionLine();

}  // namespace Server
