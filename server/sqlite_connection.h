// The SQLite backend of the server's database: one file, WAL journal so readers never wait for
// the writer, a busy wait instead of "database is locked" errors, statements prepared once per
// connection. The WAL is kept bounded by a log keeper (see SqliteLogKeeper), and a live file can be
// copied consistently (BackupSqlite).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "server/database.h"

namespace Server {

/// Opens (creating if missing) the SQLite file at `path`. Throws DatabaseError.
std::unique_ptr<Connection> OpenSqliteConnection(const std::string& path);

/// Folds the WAL back into the file so that it stays small: request connections never checkpoint
/// (no player's write waits for that copy and its sync), this does, on a thread of its own, a tick
/// every Period and at once when a commit finds the WAL past RestartBytes (40 of the 64 MB it may
/// reach: starting it over holds the writers for about two syncs, so it is done seldom). Each tick
/// copies what it can without waiting (passive); past RestartBytes it copies again until little is
/// left, then holds this process's writers for that moment and starts the WAL over; when nothing
/// was written since the last tick it truncates the WAL to nothing. Writers that find the WAL past
/// HoldBytes (they add to it faster than the copies fold it back: logins of new players write
/// about 8 KB each) wait until it has started over. The WAL file itself is cut back to
/// journal_size_limit (LimitBytes) whenever it starts over.
class SqliteLogKeeper : public BackgroundWork {
 public:
  static constexpr std::int64_t RestartBytes = 40 << 20;
  static constexpr std::int64_t HoldBytes = 56 << 20;
  static constexpr std::int64_t LimitBytes = 64 << 20;
  static constexpr std::chrono::milliseconds Period{250};

  explicit SqliteLogKeeper(const std::string& path);
  ~SqliteLogKeeper() override;
  SqliteLogKeeper(const SqliteLogKeeper&) = delete;
  SqliteLogKeeper& operator=(const SqliteLogKeeper&) = delete;

 private:
  void Tick();

  std::string walPath;
  std::unique_ptr<Connection> connection;
  bool stopping = false;  // guarded by the file's signal lock
  std::thread thread;
  std::int64_t lastFrames = -1;  // in the WAL at the last tick
  std::int64_t pageSize = 0;
};

/// Writes a consistent copy of the SQLite file at `source` (live or not) to `target`, which must
/// not exist yet (VACUUM INTO: the copy is also compacted). Throws DatabaseError.
void BackupSqlite(const std::string& source, const std::string& target);

}  // namespace Server
