#include "server/storage.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace Server {
namespace {

struct Migration {
  int Version;
  std::string_view Sql;
};

// Append only: a released migration never changes; a new version adds the next step. The same
// text runs on SQLite and PostgreSQL.
constexpr std::array<Migration, 3> Migrations = {{
    {1, R"sql(
CREATE TABLE accounts (
  player_id  TEXT PRIMARY KEY,
  title      TEXT NOT NULL,
  kind       TEXT NOT NULL,
  device_id  TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  UNIQUE (title, kind, device_id));
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  player_id  TEXT NOT NULL REFERENCES accounts (player_id),
  expires_at BIGINT NOT NULL);
CREATE INDEX sessions_by_expiry ON sessions (expires_at);
CREATE TABLE statistics (
  player_id TEXT NOT NULL REFERENCES accounts (player_id),
  name      TEXT NOT NULL,
  value     INTEGER NOT NULL,
  PRIMARY KEY (player_id, name));
CREATE TABLE user_data (
  player_id  TEXT NOT NULL REFERENCES accounts (player_id),
  data_key   TEXT NOT NULL,
  value      TEXT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, data_key));
)sql"},
    {2, R"sql(
CREATE TABLE scores (
  board      TEXT NOT NULL,
  player_id  TEXT NOT NULL REFERENCES accounts (player_id),
  score      BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (board, player_id));
CREATE INDEX scores_by_rank ON scores (board, score DESC, updated_at);
)sql"},
    // The boards' ranks: how many players hold each score (a rank adds up the counts above a
    // score instead of counting the scores, which stays fast on a large board), the weeks' boards
    // and when each week ends, and the rank order in full (ties by who got there first).
    {3, R"sql(
CREATE TABLE score_counts (
  board   TEXT NOT NULL,
  score   BIGINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (board, score));
INSERT INTO score_counts (board, score, players)
  SELECT board, score, COUNT(*) FROM scores GROUP BY board, score;
CREATE TABLE weekly_boards (
  board   TEXT PRIMARY KEY,
  ends_at BIGINT NOT NULL);
CREATE INDEX weekly_boards_by_end ON weekly_boards (ends_at);
DROP INDEX scores_by_rank;
CREATE INDEX scores_by_rank ON scores (board, score DESC, updated_at, player_id);
)sql"},
}};

constexpr Statement CreateMigrationTable{
    "create_migration_table",
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
    "applied_at BIGINT NOT NULL)"};
constexpr Statement ReadSchemaVersion{"read_schema_version",
                                      "SELECT COALESCE(MAX(version), 0) FROM schema_migrations"};
constexpr Statement RecordMigration{
    "record_migration", "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)"};

constexpr Statement InsertAccount{
    "insert_account",
    "INSERT INTO accounts (player_id, title, kind, device_id, created_at) "
    "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (title, kind, device_id) DO NOTHING "
    "RETURNING player_id"};
constexpr Statement FindAccount{
    "find_account",
    "SELECT player_id FROM accounts WHERE title = $1 AND kind = $2 AND device_id = $3"};
constexpr Statement InsertSession{
    "insert_session",
    "INSERT INTO sessions (token_hash, player_id, expires_at) VALUES ($1, $2, $3)"};
constexpr Statement FindSession{
    "find_session", "SELECT player_id FROM sessions WHERE token_hash = $1 AND expires_at > $2"};
constexpr Statement DeleteExpiredSessions{
    "delete_expired_sessions", "DELETE FROM sessions WHERE expires_at <= $1 RETURNING token_hash"};
constexpr Statement UpsertStatistic{
    "upsert_statistic",
    "INSERT INTO statistics (player_id, name, value) VALUES ($1, $2, $3) "
    "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value"};
constexpr Statement SelectStatistics{
    "select_statistics", "SELECT name, value FROM statistics WHERE player_id = $1 ORDER BY name"};
constexpr Statement SelectStatistic{
    "select_statistic", "SELECT value FROM statistics WHERE player_id = $1 AND name = $2"};
constexpr Statement UpsertUserData{
    "upsert_user_data",
    "INSERT INTO user_data (player_id, data_key, value, updated_at) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (player_id, data_key) DO UPDATE SET value = excluded.value, "
    "updated_at = excluded.updated_at"};
constexpr Statement SelectUserData{
    "select_user_data",
    "SELECT data_key, value, updated_at FROM user_data WHERE player_id = $1 ORDER BY data_key"};
constexpr Statement Ping{"ping", "SELECT 1"};

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Storage::Storage(Database& database_, bool migrate) : database(database_) {
  if (migrate) {
    Migrate();
    return;
  }
  int version = 0;
  try {
    version = SchemaVersion();
  } catch (const DatabaseError&) {
  }
  if (version != LatestSchemaVersion())
    throw DatabaseError("the replica's schema is version " + std::to_string(version) + ", not " +
                        std::to_string(LatestSchemaVersion()) +
                        "; start a server on the primary first");
}

int Storage::LatestSchemaVersion() { return Migrations.back().Version; }

void Storage::Migrate() {
  Database::Lease connection = database.Borrow();
  connection->LockForMigration();
  try {
    connection->Run(CreateMigrationTable, {});
    for (const Migration& migration : Migrations) {
      InWriteTransaction(*connection, [&] {
        // Read inside the write lock: another server may have applied it meanwhile.
        const std::int64_t applied = connection->Run(ReadSchemaVersion, {}).at(0).Integer(0);
        if (applied >= migration.Version) return;
        connection->RunScript(migration.Sql);
        connection->Run(RecordMigration, {migration.Version, Now()});
      });
    }
  } catch (...) {
    connection->UnlockForMigration();
    throw;
  }
  connection->UnlockForMigration();
}

int Storage::SchemaVersion() {
  Database::Lease connection = database.Borrow();
  return static_cast<int>(connection->Run(ReadSchemaVersion, {}).at(0).Integer(0));
}

std::optional<LoginRecord> Storage::LoginDevice(const std::string& title, const std::string& kind,
                                                const std::string& deviceId, bool create,
                                                const std::string& newPlayerId, std::int64_t now,
                                                const std::string& tokenHash,
                                                std::int64_t expiresAt) {
  Database::Lease connection = database.Borrow();
  return InWriteTransaction(*connection, [&]() -> std::optional<LoginRecord> {
    std::optional<LoginRecord> record;
    if (create) {
      // One statement decides: the unique key lets exactly one of racing logins insert.
      const SqlRows inserted =
          connection->Run(InsertAccount, {newPlayerId, title, kind, deviceId, now});
      if (!inserted.empty()) record = LoginRecord{inserted[0].Text(0), true};
    }
    if (!record) {
      const SqlRows found = connection->Run(FindAccount, {title, kind, deviceId});
      if (found.empty()) return std::nullopt;
      record = LoginRecord{found[0].Text(0), false};
    }
    if (!tokenHash.empty())
      connection->Run(InsertSession, {tokenHash, record->PlayerId, expiresAt});
    return record;
  });
}

void Storage::AddSession(const std::string& tokenHash, const std::string& playerId,
                         std::int64_t expiresAt) {
  Database::Lease connection = database.Borrow();
  InWriteTransaction(*connection, [&] {
    connection->Run(InsertSession, {tokenHash, playerId, expiresAt});
  });
}

std::optional<std::string> Storage::SessionPlayer(const std::string& tokenHash, std::int64_t now) {
  Database::Lease connection = database.Borrow();
  const SqlRows rows = connection->Run(FindSession, {tokenHash, now});
  if (rows.empty()) return std::nullopt;
  return rows[0].Text(0);
}

std::int64_t Storage::RemoveExpiredSessions(std::int64_t now) {
  Database::Lease connection = database.Borrow();
  const SqlRows removed = InWriteTransaction(
      *connection, [&] { return connection->Run(DeleteExpiredSessions, {now}); });
  return static_cast<std::int64_t>(removed.size());
}

void Storage::PutStatistics(const std::string& playerId,
                            const std::vector<std::pair<std::string, std::int32_t>>& statistics) {
  Database::Lease connection = database.Borrow();
  InWriteTransaction(*connection, [&] {
    for (const auto& [name, value] : statistics)
      connection->Run(UpsertStatistic, {playerId, name, std::int64_t{value}});
  });
}

std::vector<std::pair<std::string, std::int32_t>> Storage::GetStatistics(
    const std::string& playerId) {
  Database::Lease connection = database.Borrow();
  std::vector<std::pair<std::string, std::int32_t>> statistics;
  for (const SqlRow& row : connection->Run(SelectStatistics, {playerId}))
    statistics.emplace_back(row.Text(0), static_cast<std::int32_t>(row.Integer(1)));
  return statistics;
}

std::optional<std::int32_t> Storage::GetStatistic(const std::string& playerId,
                                                  const std::string& name) {
  Database::Lease connection = database.Borrow();
  const SqlRows rows = connection->Run(SelectStatistic, {playerId, name});
  if (rows.empty()) return std::nullopt;
  return static_cast<std::int32_t>(rows[0].Integer(0));
}

void Storage::PutUserData(const std::string& playerId,
                          const std::map<std::string, std::string>& data, std::int64_t now) {
  Database::Lease connection = database.Borrow();
  InWriteTransaction(*connection, [&] {
    for (const auto& [key, value] : data)
      connection->Run(UpsertUserData, {playerId, key, value, now});
  });
}

std::map<std::string, UserDataRecord> Storage::GetUserData(const std::string& playerId) {
  Database::Lease connection = database.Borrow();
  std::map<std::string, UserDataRecord> data;
  for (const SqlRow& row : connection->Run(SelectUserData, {playerId}))
    data[row.Text(0)] = UserDataRecord{row.Text(1), row.Integer(2)};
  return data;
}

bool Storage::Healthy() {
  try {
    Database::Lease connection = database.Borrow();
    return !connection->Run(Ping, {}).empty();
  } catch (const DatabaseError&) {
    return false;
  }
}

}  // namespace Server
