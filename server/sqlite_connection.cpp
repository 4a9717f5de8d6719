#include "server/sqlite_connection.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace Server {
namespace {

/// "$1" -> "?1": SQLite's numbered parameters.
std::string SqliteParameters(std::string_view sql) {
  std::string text(sql);
  for (char& c : text)
    if (c == '$') c = '?';
  return text;
}

/// The file cannot be used at all (as against a statement it refused).
bool Unavailable(int code) {
  switch (code & 0xFF) {
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_CORRUPT:
    case SQLITE_READONLY:
      return true;
    default:
      return false;
  }
}

/// What this process's connections to one file share: the writers' turn (they queue on it instead
/// of polling SQLite's busy wait, which sleeps in growing steps and stretches the slowest writes;
/// other processes on the same file still meet the busy wait), word that the WAL has grown past
/// the size at which the log keeper should start it over, and the WAL's size at the last commit,
/// past HoldBytes of which writers wait for the keeper to start it over.
struct SharedFile {
  std::mutex writer;
  std::mutex signal;
  std::condition_variable grown;
  std::condition_variable restarted;
  bool large = false;  // guarded by signal
  // In frames at the file's page size (set by each connection as it opens).
  std::atomic<int> restartFrames{SqliteLogKeeper::RestartBytes / 4096};
  std::atomic<int> holdFrames{SqliteLogKeeper::HoldBytes / 4096};
  std::atomic<int> walFrames{0};
};

std::shared_ptr<SharedFile> SharedFileOf(const std::string& path) {
  static std::mutex guard;
  static std::map<std::string, std::weak_ptr<SharedFile>> files;
  std::lock_guard lock(guard);
  std::shared_ptr<SharedFile> file = files[path].lock();
  if (!file) files[path] = file = std::make_shared<SharedFile>();
  return file;
}

/// After every commit: the frames now in the WAL. Past the restart size the keeper is woken at
/// once instead of at its next tick, so a burst of writes cannot run the WAL far past it.
int OnWalCommit(void* shared, sqlite3*, const char*, int frames) {
  auto* file = static_cast<SharedFile*>(shared);
  file->walFrames = frames;
  if (frames < file->restartFrames) return SQLITE_OK;
  {
    std::lock_guard lock(file->signal);
    file->large = true;
  }
  file->grown.notify_one();
  return SQLITE_OK;
}

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(const std::string& path) : file(SharedFileOf(path)) {
    const int opened =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
      const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
      sqlite3_close(db);
      db = nullptr;
      throw DatabaseError("cannot open the SQLite file " + path + ": " + message, true);
    }
    sqlite3_busy_timeout(db, 5000);  // ms a writer waits for another before giving up
    // WAL: readers and the one writer do not block each other. NORMAL sync: a commit survives a
    // crash of the server; only a power cut can lose the last commits (never corrupts the file).
    // The WAL is checkpointed by the database's background thread, not by whichever commit
    // happens to fill it.
    RunScript(
        "PRAGMA page_size=1024; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA "
        "foreign_keys=ON; "
        "PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=" +
        std::to_string(SqliteLogKeeper::LimitBytes) + ";");
    file->restartFrames = static_cast<int>(SqliteLogKeeper::RestartBytes / PageSize());
    file->holdFrames = static_cast<int>(SqliteLogKeeper::HoldBytes / PageSize());
    sqlite3_wal_hook(db, OnWalCommit, file.get());
  }
  ~SqliteConnection() override {
    for (auto& [name, statement] : prepared) sqlite3_finalize(statement);
    sqlite3_close(db);
  }

  SqlRows Run(const Statement& statement, const std::vector<SqlValue>& parameters) override {
    sqlite3_stmt* stmt = Prepare(statement);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      const SqlValue& value = parameters[i];
      const int index = static_cast<int>(i) + 1;
      int bound = SQLITE_OK;
      switch (value.Kind) {
        case SqlValue::EKind::NUL:
          bound = sqlite3_bind_null(stmt, index);
          break;
        case SqlValue::EKind::INTEGER:
          bound = sqlite3_bind_int64(stmt, index, value.Integer);
          break;
        case SqlValue::EKind::TEXT:
          bound = sqlite3_bind_text(stmt, index, value.Text.data(),
                                    static_cast<int>(value.Text.size()), SQLITE_TRANSIENT);
          break;
      }
      if (bound != SQLITE_OK) Fail(statement, "binding a parameter");
    }
    SqlRows rows;
    for (;;) {
      const int step = sqlite3_step(stmt);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_reset(stmt);
        throw DatabaseError(std::string(statement.Name) + ": " + message, Unavailable(step));
      }
      SqlRow row;
      const int columns = sqlite3_column_count(stmt);
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.Cells.emplace_back();
        } else {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          row.Cells.emplace_back(
              std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(stmt);
    return rows;
  }

  void RunScript(std::string_view sql) override {
    char* error = nullptr;
    const std::string text(sql);
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error ? error : "unknown error";
      sqlite3_free(error);
      throw DatabaseError("SQLite: " + message, Unavailable(sqlite3_errcode(db)));
    }
  }

  void BeginWrite() override {
    if (file->walFrames >= file->holdFrames) WaitForRestart();
    writing = std::unique_lock(file->writer);
    try {
      RunScript("BEGIN IMMEDIATE");
    } catch (...) {
      writing.unlock();
      throw;
    }
  }
  void Commit() override {
    RunScript("COMMIT");  // a failed commit is rolled back by the caller, which then unlocks
    writing.unlock();
  }
  void Rollback() override {
    if (writing.owns_lock()) {
      const auto unlock = [this] { writing.unlock(); };
      try {
        RunScript("ROLLBACK");
      } catch (...) {
        unlock();
        throw;
      }
      unlock();
    }
  }
  // BEGIN IMMEDIATE already serialises writers across processes sharing the file.
  void LockForMigration() override {}
  void UnlockForMigration() override {}

  /// A checkpoint in `mode` ("PASSIVE", "RESTART", "TRUNCATE"): the frames in the WAL before it.
  /// The two that start the WAL over hold this process's writers meanwhile, so the checkpoint does
  /// not wait on each of them in turn.
  std::int64_t Checkpoint(std::string_view mode) {
    static constexpr Statement Passive{"checkpoint_passive", "PRAGMA wal_checkpoint(PASSIVE)"};
    static constexpr Statement Restart{"checkpoint_restart", "PRAGMA wal_checkpoint(RESTART)"};
    static constexpr Statement Truncate{"checkpoint_truncate", "PRAGMA wal_checkpoint(TRUNCATE)"};
    std::unique_lock<std::mutex> hold;
    if (mode != "PASSIVE") hold = std::unique_lock(file->writer);
    const SqlRows rows = Run(mode == "PASSIVE"   ? Passive
                             : mode == "RESTART" ? Restart
                                                 : Truncate,
                             {});
    return rows.empty() ? 0 : rows[0].Integer(1);
  }

  std::int64_t PageSize() {
    const SqlRows rows = Run({"page_size", "PRAGMA page_size"}, {});
    return rows.empty() ? 4096 : rows[0].Integer(0);
  }

  /// Waits until the WAL has grown past the restart size or `limit` has passed, or Stop.
  void WaitForGrowth(std::chrono::milliseconds limit, const bool& stopping) {
    std::unique_lock lock(file->signal);
    file->grown.wait_for(lock, limit, [&] { return file->large || stopping; });
    file->large = false;
  }
  void ForgetGrowth() {
    std::lock_guard lock(file->signal);
    file->large = false;
  }
  /// After the keeper has started the WAL over (or tried to): writers waiting for it go on.
  void Restarted() {
    {
      std::lock_guard lock(file->signal);
      file->walFrames = 0;
    }
    file->restarted.notify_all();
  }
  /// Ends a WaitForGrowth of another thread.
  void WakeWaiter(bool& stopping) {
    {
      std::lock_guard lock(file->signal);
      stopping = true;
    }
    file->grown.notify_all();
  }

 private:
  /// A writer that finds the WAL past HoldBytes waits for the keeper to start it over, for a
  /// moment at most (the keeper may be held up itself): the WAL stays within its bound even when
  /// writers add to it faster than a checkpoint copies it back.
  void WaitForRestart() {
    std::unique_lock lock(file->signal);
    file->restarted.wait_for(lock, std::chrono::seconds(1),
                             [&] { return file->walFrames < file->holdFrames; });
  }

  sqlite3_stmt* Prepare(const Statement& statement) {
    const auto found = prepared.find(statement.Name);
    if (found != prepared.end()) return found->second;
    const std::string sql = SqliteParameters(statement.Sql);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt, nullptr) != SQLITE_OK)
      Fail(statement, "preparing");
    prepared.emplace(std::string(statement.Name), stmt);
    return stmt;
  }

  [[noreturn]] void Fail(const Statement& statement, const char* what) {
    throw DatabaseError(std::string(statement.Name) + ": " + what + ": " + sqlite3_errmsg(db));
  }

  std::shared_ptr<SharedFile> file;
  std::unique_lock<std::mutex> writing;  // held from BeginWrite to Commit or Rollback
  sqlite3* db = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> prepared;
};

}  // namespace

std::unique_ptr<Connection> OpenSqliteConnection(const std::string& path) {
  return std::make_unique<SqliteConnection>(path);
}

SqliteLogKeeper::SqliteLogKeeper(const std::string& path)
    : walPath(path + "-wal"), connection(std::make_unique<SqliteConnection>(path)) {
  thread = std::thread([this] {
    auto& sqlite = static_cast<SqliteConnection&>(*connection);
    for (;;) {
      sqlite.WaitForGrowth(Period, stopping);
      if (stopping) return;
      try {
        Tick();
      } catch (const std::exception& error) {
        std::fprintf(stderr, "longshot-server: keeping the SQLite log: %s\n", error.what());
      }
    }
  });
}

SqliteLogKeeper::~SqliteLogKeeper() {
  static_cast<SqliteConnection&>(*connection).WakeWaiter(stopping);
  thread.join();
}

void SqliteLogKeeper::Tick() {
  struct stat file {};
  if (stat(walPath.c_str(), &file) != 0 || file.st_size == 0) return;  // nothing to fold back
  auto& sqlite = static_cast<SqliteConnection&>(*connection);
  if (pageSize == 0) pageSize = sqlite.PageSize();
  std::int64_t frames = sqlite.Checkpoint("PASSIVE");
  if (frames == lastFrames) {  // no write since the last tick
    sqlite.Checkpoint("TRUNCATE");
  } else if (frames * pageSize >= RestartBytes) {
    // Passive rounds copy what the writers added during the round before, unhindered, so that
    // the round that holds them back has little left to copy; none once the writers wait.
    for (int round = 0; round < 3 && frames * pageSize < HoldBytes; ++round)
      frames = sqlite.Checkpoint("PASSIVE");
    try {
      sqlite.Checkpoint("RESTART");
    } catch (...) {
      sqlite.Restarted();
      throw;
    }
    sqlite.Restarted();
  }
  lastFrames = frames;
  // Commits that found the WAL large while it was being started over asked for nothing more.
  sqlite.ForgetGrowth();
}

void BackupSqlite(const std::string& source, const std::string& target) {
  SqliteConnection connection(source);
  connection.Run({"backup_into", "VACUUM INTO $1"}, {target});
}

}  // namespace Server
