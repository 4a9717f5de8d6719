// The SQLite backend of the server's database: one file, WAL journal so readers never wait for
// the writer, a busy wait instead of "database is locked" errors, statements prepared once per
// connection. The WAL is kept bounded by a log keeper (see SqliteLogKeeper), and a live file can be
// copied consistently (BackupSqlite).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/database.h"

namespace Server {

/// Opens (creating if missing) the SQLite file at `path`. Throws DatabaseError.
std::unique_ptr<Connection> OpenSqliteConnection(const std::string& path);

/// Folds the WAL back into the file so that it stays small: request connections never checkpoint
/// (no player's write waits for that copy and its sync), this does, a tick at a time on the
/// database's background thread. Each tick copies what it can without waiting (passive); when the
/// WAL holds more than RestartBytes it then holds this process's writers for a moment and starts
/// the WAL over; when nothing was written since the last tick it truncates the WAL to nothing. The
/// WAL file itself is cut back to journal_size_limit (LimitBytes) whenever it starts over.
class SqliteLogKeeper {
 public:
  static constexpr std::int64_t RestartBytes = 16 << 20;
  static constexpr std::int64_t LimitBytes = 64 << 20;

  explicit SqliteLogKeeper(const std::string& path);
  ~SqliteLogKeeper();
  SqliteLogKeeper(const SqliteLogKeeper&) = delete;
  SqliteLogKeeper& operator=(const SqliteLogKeeper&) = delete;
  void Tick();

 private:
  std::string walPath;
  std::unique_ptr<Connection> connection;
  std::int64_t lastFrames = -1;  // in the WAL at the last tick
  std::int64_t pageSize = 0;
};

/// Writes a consistent copy of the SQLite file at `source` (live or not) to `target`, which must
/// not exist yet (VACUUM INTO: the copy is also compacted). Throws DatabaseError.
void BackupSqlite(const std::string& source, const std::string& target);

}  // namespace Server
