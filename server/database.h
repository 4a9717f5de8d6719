// The server's view of a SQL database: a pool of connections, each running named statements that
// are prepared once per connection and bound with parameters (never text pasted into SQL). The two
// backends (SQLite, PostgreSQL) implement it; Storage writes its queries once, in the $1, $2 ...
// parameter style, for both. Used from the HTTP worker threads; the pool hands each a connection.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/database_watch.h"

namespace Server {

/// A failed database call; the message names the statement and the database's own error.
/// Unavailable: the database could not be reached or used at all (connection lost, disk failing,
/// locked for too long), as against a statement it refused.
class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const std::string& message, bool unavailable = false)
      : std::runtime_error(message), Unavailable(unavailable) {}
  bool Unavailable;
};

/// One bound value: text, a 64-bit integer, or NULL.
struct SqlValue {
  enum class EKind { NUL, INTEGER, TEXT } Kind = EKind::NUL;
  std::int64_t Integer = 0;
  std::string Text;
  SqlValue() = default;
  SqlValue(std::int64_t value) : Kind(EKind::INTEGER), Integer(value) {}
  SqlValue(int value) : Kind(EKind::INTEGER), Integer(value) {}
  SqlValue(std::string value) : Kind(EKind::TEXT), Text(std::move(value)) {}
  SqlValue(std::string_view value) : Kind(EKind::TEXT), Text(value) {}
  SqlValue(const char* value) : Kind(EKind::TEXT), Text(value) {}
};

/// Result rows as text cells (NULL reads as nothing).
struct SqlRow {
  std::vector<std::optional<std::string>> Cells;
  const std::string& Text(std::size_t column) const;
  std::int64_t Integer(std::size_t column) const;
};
using SqlRows = std::vector<SqlRow>;

/// A named statement: its name is the cache key of the prepared form on every connection.
struct Statement {
  std::string_view Name;
  std::string_view Sql;  // parameters as $1, $2 ... (the SQLite backend rewrites them as ?1, ?2)
};

class Connection {
 public:
  virtual ~Connection() = default;
  /// Runs a prepared statement with `parameters`; returns its rows. Throws DatabaseError.
  virtual SqlRows Run(const Statement& statement, const std::vector<SqlValue>& parameters) = 0;
  /// Runs fixed schema text (migrations): no parameters, never built from input.
  virtual void RunScript(std::string_view sql) = 0;
  /// Starts a transaction that takes the write lock at once (SQLite: BEGIN IMMEDIATE).
  virtual void BeginWrite() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  /// Held across the migrations so that servers starting together migrate one at a time.
  virtual void LockForMigration() = 0;
  virtual void UnlockForMigration() = 0;
};

/// Work a database does on a thread of its own while it is open (keeping SQLite's log small).
class BackgroundWork {
 public:
  virtual ~BackgroundWork() = default;
};

/// A fixed set of connections shared by the worker threads; Borrow waits for a free one.
class Database {
 public:
  using Factory = std::function<std::unique_ptr<Connection>()>;
  /// Opens `size` connections through `open` (throws DatabaseError when one cannot be opened).
  Database(std::string kind, std::size_t size, Factory open);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  class Lease {
   public:
    Lease(Database& database, std::unique_ptr<Connection> connection);
    ~Lease();
    Lease(Lease&&) = default;
    Connection* operator->() { return connection.get(); }
    Connection& operator*() { return *connection; }

   private:
    Database* database;
    std::unique_ptr<Connection> connection;
  };
  Lease Borrow();
  /// A connection outside the pool, for a thread that keeps one of its own.
  std::unique_ptr<Connection> OpenOwn() { return open(); }

  /// "sqlite" or "postgresql".
  const std::string& Kind() const { return kind; }
  /// Whether it answers, as its users report it.
  DatabaseWatch& Watch() { return watch; }
  const DatabaseWatch& Watch() const { return watch; }

  /// Keeps `work` going until the database closes.
  void KeepInBackground(std::unique_ptr<BackgroundWork> work) { background = std::move(work); }
  ~Database();

 private:
  void GiveBack(std::unique_ptr<Connection> connection);

  std::string kind;
  Factory open;
  DatabaseWatch watch;
  std::mutex mutex;
  std::condition_variable available;
  std::vector<std::unique_ptr<Connection>> idle;
  std::unique_ptr<BackgroundWork> background;  // stopped before the connections close
};

/// Runs `work` inside a write transaction on `connection`, rolling back when it throws.
template <class Work>
auto InWriteTransaction(Connection& connection, Work&& work) -> decltype(work()) {
  connection.BeginWrite();
  try {
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      connection.Commit();
    } else {
      auto result = work();
      connection.Commit();
      return result;
    }
  } catch (...) {
    try {
      connection.Rollback();
    } catch (...) {
    }
    throw;
  }
}

/// Opens the database named by `target`: "postgresql://..." (or "postgres://...") for PostgreSQL,
/// anything else is a SQLite file. Throws DatabaseError.
std::unique_ptr<Database> OpenDatabase(const std::string& target, std::size_t connections);

}  // namespace Server
