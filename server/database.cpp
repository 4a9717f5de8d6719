/*
 * Lends out a fixed set of open connections, one borrower each. Borrow takes one from the idle
 * list under the mutex, or waits; the lease's destructor returns it through GiveBack, which wakes
 * one waiting borrower. OpenDatabase picks the backend by the target's prefix and gives SQLite a
 * log keeper as background work.
 */
#include "server/database.h"

#include <cstdio>
#include <cstdlib>

#include "server/postgres_connection.h"
#include "server/sqlite_connection.h"

namespace Server {

const std::string& SqlRow::Text(std::size_t column) const {
  static const std::string empty;
  // A column past the end and a NULL cell both read as the shared empty string, so Integer gives 0
  // for them.
  return column < Cells.size() && Cells[column] ? *Cells[column] : empty;
}

std::int64_t SqlRow::Integer(std::size_t column) const {
  const std::string& text = Text(column);
  return text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
}

Database::Database(std::string kind_, std::size_t size, Factory open_)
    : kind(std::move(kind_)), open(std::move(open_)) {
  // A size of 0 still opens one connection, as Borrow would otherwise wait forever.
  for (std::size_t i = 0; i < std::max<std::size_t>(size, 1); ++i) idle.push_back(open());
}

Database::~Database() { background.reset(); }

Database::Lease::Lease(Database& database_, std::unique_ptr<Connection> connection_)
    : database(&database_), connection(std::move(connection_)) {}

Database::Lease::~Lease() {
  // A moved-from lease holds a null connection and returns nothing, so each connection goes back
  // once.
  if (connection) database->GiveBack(std::move(connection));
}

Database::Lease Database::Borrow() {
  std::unique_lock lock(mutex);
  available.wait(lock, [this] { return !idle.empty(); });
  std::unique_ptr<Connection> connection = std::move(idle.back());
  idle.pop_back();
  return Lease(*this, std::move(connection));
}

void Database::GiveBack(std::unique_ptr<Connection> connection) {
  {
    std::lock_guard lock(mutex);
    idle.push_back(std::move(connection));
  }
  available.notify_one();
}

std::unique_ptr<Database> OpenDatabase(const std::string& target, std::size_t connections) {
  if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0)
    return std::make_unique<Database>("postgresql", connections,
                                      [target] { return OpenPostgresConnection(target); });
  auto database = std::make_unique<Database>("sqlite", connections,
                                             [target] { return OpenSqliteConnection(target); });
  // Request connections never checkpoint: the log keeper does, on a thread of its own.
  database->KeepInBackground(std::make_unique<SqliteLogKeeper>(target));
  return database;
}

}  // namespace Server
