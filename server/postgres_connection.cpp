#include "server/postgres_connection.h"

#include <libpq-fe.h>

#include <chrono>
#include <set>

namespace Server {
namespace {

/// Owns one PGresult.
struct Result {
  PGresult* result;
  explicit Result(PGresult* r) : result(r) {}
  // PQclear accepts null, which libpq returns when it runs out of memory. Clearing here also
  // covers the paths that throw, after the error text has been copied.
  ~Result() { PQclear(result); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
};

// Any fixed number: the key of the session-level lock that orders migrations between servers.
constexpr const char* MigrationLockKey = "7215001";

using Clock = std::chrono::steady_clock;
// A connection that could not be made again waits this long before it tries once more, so that
// during an outage requests are refused at once instead of each waiting for a connect.
constexpr std::chrono::milliseconds RetryPause{500};

/// libpq's words on one line (its line breaks and indents as single spaces), or `fallback` when
/// it says nothing.
std::string Reason(const char* message, const char* fallback) {
  std::string text;
  for (const char* c = message ? message : ""; *c; ++c) {
    const bool space = *c == '\n' || *c == '\t' || *c == ' ';
    if (!space)
      text += *c;
    else if (!text.empty() && text.back() != ' ')
      text += ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? fallback : text;
}

PGconn* Connect(const std::string& uri) {
  // A connect waits 3 s at most unless the URI says otherwise (its own words come later and win).
  const char* keywords[] = {"connect_timeout", "dbname", nullptr};
  const char* values[] = {"3", uri.c_str(), nullptr};
  return PQconnectdbParams(keywords, values, 1);
}

// Each connection's own settings. Requests are short and many at once: a parallel plan (which a
// prepared statement's generic plan picks for a LIMIT it cannot see, the boards' top rows say)
// starts worker processes for each and took 15 ms against 0.2 ms.
constexpr const char* SessionSettings =
    "SET client_min_messages TO warning; SET max_parallel_workers_per_gather TO 0";

class PostgresConnection final : public Connection {
 public:
  explicit PostgresConnection(const std::string& uri) : pg(Connect(uri)) {
    if (!pg || PQstatus(pg) != CONNECTION_OK) {
      const std::string message = Reason(pg ? PQerrorMessage(pg) : nullptr, "out of memory");
      PQfinish(pg);
      pg = nullptr;
      // The URI may hold a password: the message names the database's error, never the URI.
      throw DatabaseError("cannot connect to PostgreSQL: " + message, true);
    }
    RunScript(SessionSettings);
  }
  ~PostgresConnection() override { PQfinish(pg); }

  SqlRows Run(const Statement& statement, const std::vector<SqlValue>& parameters) override {
    Reconnect();
    Prepare(statement);
    // Text goes in binary form with its length, so it reaches the database byte for byte (a NUL
    // inside is refused there rather than cutting the text short); integers go as decimal text.
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    values.reserve(parameters.size());
    std::vector<std::string> integers(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      const SqlValue& value = parameters[i];
      switch (value.Kind) {
        case SqlValue::EKind::NUL:
          values.push_back(nullptr);
          lengths.push_back(0);
          formats.push_back(0);
          break;
        case SqlValue::EKind::INTEGER:
          integers[i] = std::to_string(value.Integer);
          values.push_back(integers[i].c_str());
          lengths.push_back(0);
          formats.push_back(0);
          break;
        case SqlValue::EKind::TEXT:
          values.push_back(value.Text.data());
          lengths.push_back(static_cast<int>(value.Text.size()));
          formats.push_back(1);
          break;
      }
    }
    const std::string name(statement.Name);
    Result result(PQexecPrepared(pg, name.c_str(), static_cast<int>(values.size()), values.data(),
                                 lengths.data(), formats.data(), 0));
    const ExecStatusType status = PQresultStatus(result.result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Fail(name, result.result);
    SqlRows rows;
    const int count = PQntuples(result.result), columns = PQnfields(result.result);
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
      SqlRow row;
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result.result, r, c))
          row.Cells.emplace_back();
        else
          row.Cells.emplace_back(
              std::string(PQgetvalue(result.result, r, c),
                          static_cast<std::size_t>(PQgetlength(result.result, r, c))));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void RunScript(std::string_view sql) override {
    Reconnect();
    const std::string text(sql);
    Result result(PQexec(pg, text.c_str()));
    const ExecStatusType status = PQresultStatus(result.result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail("PostgreSQL", result.result);
  }

  void BeginWrite() override { RunScript("BEGIN"); }
  void Commit() override { RunScript("COMMIT"); }
  void Rollback() override { RunScript("ROLLBACK"); }
  void LockForMigration() override {
    // Waits until the lock is free. It belongs to the session, not to a transaction, so it
    // outlasts each COMMIT and must be released on this same connection.
    RunScript(std::string("SELECT pg_advisory_lock(") + MigrationLockKey + ")");
  }
  void UnlockForMigration() override {
    RunScript(std::string("SELECT pg_advisory_unlock(") + MigrationLockKey + ")");
  }

 private:
  /// A lost connection (the database restarted, or went away) is made again with the same
  /// parameters: a new session, so new prepared statements. While it cannot be, calls fail at once
  /// until RetryPause has passed.
  void Reconnect() {
    if (PQstatus(pg) != CONNECTION_BAD) return;
    prepared.clear();
    if (Clock::now() >= nextTry) {
      PQreset(pg);
      if (PQstatus(pg) == CONNECTION_OK) {
        RunScript(SessionSettings);
        return;
      }
      nextTry = Clock::now() + RetryPause;
    }
    throw DatabaseError(
        "cannot reach PostgreSQL: " + Reason(PQerrorMessage(pg), "the connection is closed"), true);
  }

  void Prepare(const Statement& statement) {
    if (prepared.count(statement.Name)) return;
    const std::string name(statement.Name), sql(statement.Sql);
    Result result(PQprepare(pg, name.c_str(), sql.c_str(), 0, nullptr));
    if (PQresultStatus(result.result) != PGRES_COMMAND_OK)
      Fail(name + ": preparing", result.result);
    prepared.insert(name);
  }

  /// Throws the failure of `what`; a connection lost on the way makes it an unavailable database.
  [[noreturn]] void Fail(const std::string& what, const PGresult* result) {
    const bool lost = PQstatus(pg) == CONNECTION_BAD;
    // Without a result (the connection broke) the reason is the connection's.
    const std::string reason = Reason(result ? PQresultErrorMessage(result) : nullptr,
                                      Reason(PQerrorMessage(pg), "no answer").c_str());
    throw DatabaseError(what + ": " + reason, lost);
  }

  PGconn* pg;
  Clock::time_point nextTry{};
  std::set<std::string, std::less<>> prepared;
};

}  // namespace

std::unique_ptr<Connection> OpenPostgresConnection(const std::string& uri) {
  return std::make_unique<PostgresConnection>(uri);
}

}  // namespace Server
