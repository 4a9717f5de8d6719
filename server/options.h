// The `longshot-server` command line: where it listens, which database it keeps (a SQLite file or
// a PostgreSQL URI), its threads, session life, rate limits and the content folder of the
// distance bounds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/game_server.h"

namespace Server {

struct Options {
  std::string Host = "127.0.0.1";
  int Port = 8080;  // 0: any free port (printed at start)
  std::string Db = "longshot.db";
  std::size_t Threads = 64;     // HTTP workers; a kept-alive connection holds one
  std::size_t Connections = 0;  // database connections; 0: one per worker (SQLite), 16 (PostgreSQL)
  std::filesystem::path ContentDirectory;
  GameServerSettings Game;
  bool ShowHelp = false;
  bool ShowVersion = false;
};

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();
/// "longshot-server 1.2.3": the version the build was given (the project's, in CMakeLists.txt).
std::string VersionLine();

}  // namespace Server
