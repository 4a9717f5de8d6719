/*
 * Keeps accounts, sessions, statistics and user data in the database, and defines the schema they
 * live in. The constructor settles the schema first, by migrating it or by insisting on the latest
 * version. After that the methods run the named statements below on a connection they get through
 * Use, with writes inside InWriteTransaction so that they take effect together or not at all.
 * Logins can also go through a LoginWriter, started at the first such login on SQLite, which
 * commits them in groups on a connection of its own; FinishLogins must end it before the members
 * it uses are gone.
 */
#include "server/storage.h"

#include "server/login_writer.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace Server {
namespace {

// One step of the schema. Versions must rise along the array: Migrate skips a step whose version
// is not above the highest recorded, and LatestSchemaVersion takes the last entry's.
struct Migration {
  int Version;
  std::string_view Sql;
};

// Append only: a released migration never changes; a new version adds the next step. The same
// text runs on SQLite and PostgreSQL.
constexpr std::array<Migration, 6> Migrations = {{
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
    {3, R"sql(
ALTER TABLE sessions ADD COLUMN opened_at BIGINT NOT NULL DEFAULT 0;
CREATE INDEX sessions_by_player ON sessions (player_id, opened_at);
)sql"},
    {4, R"sql(
CREATE TABLE statistic_changes (
  player_id  TEXT NOT NULL REFERENCES accounts (player_id),
  name       TEXT NOT NULL,
  value      INTEGER NOT NULL,
  changed_at BIGINT NOT NULL);
CREATE INDEX statistic_changes_by_player ON statistic_changes (player_id, name, changed_at);
INSERT INTO statistic_changes (player_id, name, value, changed_at)
  SELECT s.player_id, s.name, s.value, a.created_at
  FROM statistics s JOIN accounts a ON a.player_id = s.player_id;
ALTER TABLE scores ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0;
DROP INDEX scores_by_rank;
CREATE INDEX public_scores_by_rank ON scores (board, score DESC, updated_at) WHERE hidden = 0;
CREATE VIEW public_scores AS
  SELECT board, player_id, score, updated_at FROM scores WHERE hidden = 0;
)sql"},
    // The boards' ranks: how many players hold each public score (a rank adds up the counts above
    // a score instead of counting the scores, which stays fast on a large board), the weeks'
    // boards and when each week ends, and the public rank order in full (ties by who got there
    // first, then by player).
    {5, R"sql(
CREATE TABLE score_counts (
  board   TEXT NOT NULL,
  score   BIGINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (board, score));
INSERT INTO score_counts (board, score, players)
  SELECT board, score, COUNT(*) FROM scores WHERE hidden = 0 GROUP BY board, score;
CREATE TABLE weekly_boards (
  board   TEXT PRIMARY KEY,
  ends_at BIGINT NOT NULL);
CREATE INDEX weekly_boards_by_end ON weekly_boards (ends_at);
DROP INDEX public_scores_by_rank;
CREATE INDEX public_scores_by_rank ON scores (board, score DESC, updated_at, player_id)
  WHERE hidden = 0;
)sql"},
    // The counts of each 64 scores together: a rank adds up a few dozen buckets above the score's
    // and the scores above it in its own bucket instead of every score above it.
    {6, R"sql(
CREATE TABLE score_buckets (
  board   TEXT NOT NULL,
  bucket  BIGINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (board, bucket));
INSERT INTO score_buckets (board, bucket, players)
  SELECT board, score / 64, SUM(players) FROM score_counts GROUP BY board, score / 64;
)sql"},
}};

// Run at every migrating start, hence IF NOT EXISTS.
constexpr Statement CreateMigrationTable{
    "create_migration_table",
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
    "applied_at BIGINT NOT NULL)"};
// An empty table reads as version 0, below the first migration, so a new database gets every step.
constexpr Statement ReadSchemaVersion{"read_schema_version",
                                      "SELECT COALESCE(MAX(version), 0) FROM schema_migrations"};
constexpr Statement RecordMigration{
    "record_migration", "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)"};

// On a device already known the insert does nothing and returns no row, which is how
// LoginInTransaction tells an old account from a new one. The conflict clause covers just the
// device's unique key: a clash of `player_id` is still an error.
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
    "INSERT INTO sessions (token_hash, player_id, expires_at, opened_at) VALUES ($1, $2, $3, $4)"};
// The exact opposite of the condition in DeleteExpiredSessions: a session with expires_at 100 is
// found at 99, and at 100 it is no longer found and may be deleted.
constexpr Statement FindSession{
    "find_session", "SELECT player_id FROM sessions WHERE token_hash = $1 AND expires_at > $2"};
// The sessions of the account opened before its `$2 + 1`th newest.
constexpr Statement DeleteOldSessions{
    "delete_old_sessions",
    "DELETE FROM sessions WHERE player_id = $1 AND opened_at < (SELECT opened_at FROM sessions "
    "WHERE player_id = $1 ORDER BY opened_at DESC LIMIT 1 OFFSET $2)"};
// RETURNING makes the deleted rows countable: EndSession learns from it whether there was a
// session, and RemoveExpiredSessions how many went.
constexpr Statement DeleteSession{
    "delete_session", "DELETE FROM sessions WHERE token_hash = $1 RETURNING token_hash"};
constexpr Statement DeleteExpiredSessions{
    "delete_expired_sessions", "DELETE FROM sessions WHERE expires_at <= $1 RETURNING token_hash"};
constexpr Statement UpsertStatistic{
    "upsert_statistic",
    "INSERT INTO statistics (player_id, name, value) VALUES ($1, $2, $3) "
    "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value"};
constexpr Statement SelectStatistics{
    "select_statistics", "SELECT name, value FROM statistics WHERE player_id = $1 ORDER BY name"};
// Writes the row's own value back: nothing changes, but the update takes the row's write lock
// until the transaction ends, which a plain SELECT would not, and returns the creation time in the
// same step.
constexpr Statement LockAccount{
    "lock_account",
    "UPDATE accounts SET created_at = created_at WHERE player_id = $1 RETURNING created_at"};
constexpr Statement InsertStatisticChange{
    "insert_statistic_change",
    "INSERT INTO statistic_changes (player_id, name, value, changed_at) VALUES ($1, $2, $3, $4)"};
// The order matters: EarnableCoins walks these changes as consecutive spans of time.
constexpr Statement SelectStatisticChanges{
    "select_statistic_changes",
    "SELECT changed_at, value FROM statistic_changes WHERE player_id = $1 AND name = $2 "
    "ORDER BY changed_at"};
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

// Wall-clock seconds, as opposed to the microseconds that order sessions.
std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

/// One login's statements, inside a transaction: the account found or made (the unique key lets
/// exactly one of racing logins insert), its session opened and its oldest sessions ended.
LoginRecord LoginInTransaction(Connection& connection, const DeviceLogin& login) {
  LoginRecord record;
  // Insert first, look up second: checking first would let two racing logins both find no account
  // and both try to make one.
  const SqlRows inserted = connection.Run(
      InsertAccount, {login.NewPlayerId, login.Title, login.Kind, login.DeviceId, login.Now});
  if (!inserted.empty()) {
    record = LoginRecord{inserted[0].Text(0), true};
  } else {
    const SqlRows found = connection.Run(FindAccount, {login.Title, login.Kind, login.DeviceId});
    if (found.empty()) throw DatabaseError("insert_account: the account is neither made nor found");
    record = LoginRecord{found[0].Text(0), false};
  }
  // Without a token hash the login only finds or makes the account and opens no session.
  if (!login.TokenHash.empty()) {
    connection.Run(InsertSession,
                   {login.TokenHash, record.PlayerId, login.ExpiresAt, login.OpenedAt});
    // Runs after the insert, so the new session counts among those kept. With KeepSessions 5 the
    // offset is 4, which picks the fifth newest session, and those opened before it go. With fewer
    // than five the subquery is NULL, the comparison is not true and nothing is deleted. Sessions
    // opened at the same moment as the fifth stay too.
    connection.Run(DeleteOldSessions, {record.PlayerId, login.KeepSessions - 1});
  }
  return record;
}

}  // namespace

// The unit of `opened_at`. Seconds would give logins in quick succession the same value, and
// DeleteOldSessions could not tell which is older. Sessions from before that column have 0 and so
// count as the oldest.
std::int64_t MicrosecondsNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// With `migrate` false nothing is written: the schema must already be at exactly the latest
// version, so a newer one is refused as well as an older one.
Storage::Storage(Database& database_, bool migrate) : database(database_) {
  if (migrate) {
    Migrate();
    return;
  }
  int version = 0;
  // A failed read, for instance because schema_migrations does not exist, leaves version 0 and
  // ends in the error below.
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

// Brings the schema up to date one step at a time. On a database at version 4, steps 1 to 4 return
// early and 5 and 6 run, each in a transaction of its own, so a failure in 6 keeps 5 and the next
// start resumes at 6.
void Storage::Migrate() {
  Use([&](Connection& connection) {
    connection.LockForMigration();
    try {
      connection.Run(CreateMigrationTable, {});
      for (const Migration& migration : Migrations) {
        InWriteTransaction(connection, [&] {
          // Read inside the write lock: another server may have applied it meanwhile.
          const std::int64_t applied = connection.Run(ReadSchemaVersion, {}).at(0).Integer(0);
          if (applied >= migration.Version) return;
          // The script and its record commit together; a step applied but not recorded would run
          // again at the next start and fail on tables that exist.
          connection.RunScript(migration.Sql);
          connection.Run(RecordMigration, {migration.Version, Now()});
        });
      }
    } catch (...) {
      // The lock is taken outside the transactions, so their rollback is not relied on to release
      // it; both ways out do so explicitly.
      connection.UnlockForMigration();
      throw;
    }
    connection.UnlockForMigration();
  });
}

// Throws DatabaseError when the version table is missing; the constructor counts on that for a
// database that was never migrated.
int Storage::SchemaVersion() {
  return Use([&](Connection& connection) {
    return static_cast<int>(connection.Run(ReadSchemaVersion, {}).at(0).Integer(0));
  });
}

Storage::~Storage() { FinishLogins(); }

// A group of one. Whether the failure is thrown below or comes back in the outcome, the caller
// sees a DatabaseError.
LoginRecord Storage::LoginDevice(const DeviceLogin& login) {
  LoginOutcome outcome = LoginDevices({login}).at(0);
  if (!outcome.Record) throw DatabaseError(outcome.Error, outcome.Unavailable);
  return *outcome.Record;
}

std::vector<LoginOutcome> Storage::LoginDevices(const std::vector<DeviceLogin>& logins) {
  return LoginDevicesOn(nullptr, logins);
}

// Runs the whole group in one transaction, so many logins cost one commit, and returns outcomes in
// the order of `logins`. If the database refuses the group, each login is tried again in its own
// transaction through a call with a single login; that call rethrows instead of splitting further,
// which ends the recursion. With three logins of which the second clashes, the result is a record,
// an error and a record. When the database is unavailable the error goes to the caller at once, as
// retrying one by one would not help.
std::vector<LoginOutcome> Storage::LoginDevicesOn(Connection* on,
                                                  const std::vector<DeviceLogin>& logins) {
  try {
    return UseOn(on, [&](Connection& connection) {
      return InWriteTransaction(connection, [&] {
        std::vector<LoginOutcome> outcomes;
        outcomes.reserve(logins.size());
        for (const DeviceLogin& login : logins)
          outcomes.push_back({LoginInTransaction(connection, login), {}, false});
        return outcomes;
      });
    });
  } catch (const DatabaseError& error) {
    // A login the database refused took the group's transaction with it: each one alone, so that
    // the failure is only its own (it never happens but for a broken database or a clash of
    // random keys).
    if (error.Unavailable || logins.size() == 1) throw;
  }
  std::vector<LoginOutcome> outcomes;
  for (const DeviceLogin& login : logins) {
    try {
      outcomes.push_back(LoginDevicesOn(on, {login}).at(0));
    } catch (const DatabaseError& error) {
      // The failure becomes this login's outcome, so the logins after it still get their try.
      outcomes.push_back({std::nullopt, error.what(), error.Unavailable});
    }
  }
  return outcomes;
}

// Using up the once-flag keeps a later LoginDeviceLater from starting a writer, and waits for a
// start under way in another thread. The writer goes before its connection, because its callback
// runs logins on that connection. A second call, such as the destructor's, finds both already
// empty.
void Storage::FinishLogins() {
  std::call_once(writerStarted, [] {});  // none starts after this
  loginWriter.reset();
  writerConnection.reset();
}

// The writer's groups, then the logins in them: groups of 3 and 5 give {2, 8}. Logins made
// directly are not counted, nor are groups that ended in an exception.
std::pair<std::int64_t, std::int64_t> Storage::LoginGroups() const {
  return {loginGroups, groupedLogins};
}

// On SQLite, which admits one writer at a time, the login is handed to the group writer. Elsewhere
// it is done here and now, and `done` is called before this returns. A DatabaseError on that
// direct path reaches `done` as an outcome instead of being thrown.
void Storage::LoginDeviceLater(DeviceLogin login, LoginDone done) {
  if (database.Kind() == "sqlite") {
    std::call_once(writerStarted, [this] {
      // The writer keeps a connection of its own, outside the pool: it alone writes through it,
      // so the pages it cached stay valid from one group to the next.
      writerConnection = database.OpenOwn();
      loginWriter = std::make_unique<LoginWriter>([this](const std::vector<DeviceLogin>& logins) {
        std::vector<LoginOutcome> outcomes = LoginDevicesOn(writerConnection.get(), logins);
        ++loginGroups;
        groupedLogins += static_cast<std::int64_t>(logins.size());
        return outcomes;
      });
    });
    // Null once FinishLogins has run; the login then takes the direct path below.
    if (loginWriter) return loginWriter->Submit(std::move(login), std::move(done));
  }
  LoginOutcome outcome;
  try {
    outcome.Record = LoginDevice(login);
  } catch (const DatabaseError& error) {
    outcome = {std::nullopt, error.what(), error.Unavailable};
  }
  done(outcome);
}

// Unlike a login, this does not end the account's oldest sessions. The player must exist, since
// sessions reference accounts.
void Storage::AddSession(const std::string& tokenHash, const std::string& playerId,
                         std::int64_t expiresAt) {
  Use([&](Connection& connection) {
    InWriteTransaction(connection, [&] {
      connection.Run(InsertSession, {tokenHash, playerId, expiresAt, MicrosecondsNow()});
    });
  });
}

// The expiry is tested in the query, so an expired session gives no player even before
// RemoveExpiredSessions has deleted it.
std::optional<std::string> Storage::SessionPlayer(const std::string& tokenHash, std::int64_t now) {
  return Use([&](Connection& connection) -> std::optional<std::string> {
    const SqlRows rows = connection.Run(FindSession, {tokenHash, now});
    if (rows.empty()) return std::nullopt;
    return rows[0].Text(0);
  });
}

// True when a row was deleted; false for an unknown token or a session already ended.
bool Storage::EndSession(const std::string& tokenHash) {
  return Use([&](Connection& connection) {
    return !InWriteTransaction(connection, [&] {
              return connection.Run(DeleteSession, {tokenHash});
            }).empty();
  });
}

std::int64_t Storage::RemoveExpiredSessions(std::int64_t now) {
  return Use([&](Connection& connection) {
    const SqlRows removed = InWriteTransaction(
        connection, [&] { return connection.Run(DeleteExpiredSessions, {now}); });
    return static_cast<std::int64_t>(removed.size());
  });
}

// Locks, reads, judges and writes in one transaction, so the progress that `judge` approves is
// still the stored one when the values are written. Returns the judge's refusal, with no statistic
// written, or empty text.
std::string Storage::PutStatistics(
    const std::string& playerId,
    const std::vector<std::pair<std::string, std::int32_t>>& statistics, std::int64_t now,
    const std::function<std::string(const PlayerProgress&)>& judge) {
  return Use([&](Connection& connection) {
    return InWriteTransaction(connection, [&]() -> std::string {
      // The account's row is the player's lock: uploads of one player are judged one at a time.
      const SqlRows account = connection.Run(LockAccount, {playerId});
      // Throwing here rolls the transaction back and names the cause, before any value is written
      // for a player who has no account.
      if (account.empty()) throw DatabaseError("lock_account: no account " + playerId);
      PlayerProgress progress;
      progress.AccountCreatedAt = account[0].Integer(0);
      for (const SqlRow& row : connection.Run(SelectStatistics, {playerId}))
        progress.Statistics[row.Text(0)] = static_cast<std::int32_t>(row.Integer(1));
      for (const SqlRow& row : connection.Run(SelectStatisticChanges, {playerId, "level_power"}))
        progress.PowerChanges.emplace_back(row.Integer(0),
                                           static_cast<std::int32_t>(row.Integer(1)));
      // Without a judge every upload is accepted.
      if (judge)
        if (std::string refused = judge(progress); !refused.empty()) return refused;
      // A working copy that follows the writes, so that a name given twice is compared with the
      // value just written.
      std::map<std::string, std::int32_t> stored = progress.Statistics;
      for (const auto& [name, value] : statistics) {
        const auto found = stored.find(name);
        // Keeps the history to real changes: with 3 stored, uploading 3 writes nothing, while 4
        // updates the value and adds a change at `now`. A name not stored yet is written even when
        // its value is 0.
        if (found != stored.end() && found->second == value) continue;  // unchanged: no write
        stored[name] = value;
        connection.Run(UpsertStatistic, {playerId, name, std::int64_t{value}});
        connection.Run(InsertStatisticChange, {playerId, name, std::int64_t{value}, now});
      }
      return {};
    });
  });
}

// Sorted by name; a player with nothing stored gets an empty list, without a check that the
// account exists.
std::vector<std::pair<std::string, std::int32_t>> Storage::GetStatistics(
    const std::string& playerId) {
  return Use([&](Connection& connection) {
    std::vector<std::pair<std::string, std::int32_t>> statistics;
    for (const SqlRow& row : connection.Run(SelectStatistics, {playerId}))
      statistics.emplace_back(row.Text(0), static_cast<std::int32_t>(row.Integer(1)));
    return statistics;
  });
}

// No value means nothing is stored under that name; no default is filled in, unlike when uploads
// are judged.
std::optional<std::int32_t> Storage::GetStatistic(const std::string& playerId,
                                                  const std::string& name) {
  return Use([&](Connection& connection) -> std::optional<std::int32_t> {
    const SqlRows rows = connection.Run(SelectStatistic, {playerId, name});
    if (rows.empty()) return std::nullopt;
    return static_cast<std::int32_t>(rows[0].Integer(0));
  });
}

// Adds or replaces the given keys, all or none, with the same time; keys not in `data` keep their
// value.
void Storage::PutUserData(const std::string& playerId,
                          const std::map<std::string, std::string>& data, std::int64_t now) {
  Use([&](Connection& connection) {
    InWriteTransaction(connection, [&] {
      for (const auto& [key, value] : data)
        connection.Run(UpsertUserData, {playerId, key, value, now});
    });
  });
}

std::map<std::string, UserDataRecord> Storage::GetUserData(const std::string& playerId) {
  return Use([&](Connection& connection) {
    std::map<std::string, UserDataRecord> data;
    for (const SqlRow& row : connection.Run(SelectUserData, {playerId}))
      data[row.Text(0)] = UserDataRecord{row.Text(1), row.Integer(2)};
    return data;
  });
}

// The ping reads no table: it shows that the database answers, not that its schema fits. Only a
// DatabaseError counts as unhealthy; other exceptions pass through.
bool Storage::Healthy() {
  try {
    return Use([&](Connection& connection) { return !connection.Run(Ping, {}).empty(); });
  } catch (const DatabaseError&) {
    return false;
  }
}

}  // namespace Server
