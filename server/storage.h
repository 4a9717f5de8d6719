// What the game server keeps: accounts (one per title, device kind and device identifier),
// sessions (token hashes with their expiry), the seven statistics of each player with the history
// of their changes, the user data, and the score boards (each player's best of all time and of
// each week, hidden while it waits for review). One schema for both databases, created and upgraded
// by numbered migrations; every query is a prepared statement. Thread-safe: each call borrows a
// connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/database.h"

namespace Server {

/// Microseconds since 1970 UTC: the order in which sessions were opened.
std::int64_t MicrosecondsNow();

/// A device's login: the account of (Title, Kind, DeviceId), made with NewPlayerId when missing,
/// and with a TokenHash a session until ExpiresAt, the account's sessions opened before its
/// KeepSessions newest ending.
struct DeviceLogin {
  std::string Title, Kind, DeviceId;
  std::string NewPlayerId;
  std::int64_t Now = 0;   // seconds since 1970 UTC
  std::string TokenHash;  // empty: no session
  std::int64_t ExpiresAt = 0;
  int KeepSessions = 4;
  std::int64_t OpenedAt = MicrosecondsNow();
};

struct LoginRecord {
  std::string PlayerId;
  bool Created = false;  // this call made the account
};

/// A login's outcome: its account, or why it has none (the database unavailable, or its error).
struct LoginOutcome {
  std::optional<LoginRecord> Record;
  std::string Error;
  bool Unavailable = false;
};
using LoginDone = std::function<void(const LoginOutcome&)>;

class LoginWriter;

struct UserDataRecord {
  std::string Value;
  std::int64_t Updated = 0;  // seconds since 1970 UTC
};

/// A row of a board as players see it: the rank (equal scores rank by who reached them first),
/// the score, and the player's shirt name and flag from their user data.
struct BoardRow {
  int Rank = 0;
  std::string PlayerId;
  std::string Name;     // cut to the name's limit; BackendWire::UnnamedPlayer when none fits
  std::string Country;  // the flag's code, or empty
  std::int64_t Score = 0;
  bool Hidden = false;  // the player's own best while it waits for review
  bool operator==(const BoardRow&) const = default;
};

/// One read of a board: its best public rows and, for a player, the player's own row (hidden or
/// not) with the rows about it that are not among the best already. A player whose best waits for
/// review sees it where it would stand, the rows after it one place down.
struct BoardPage {
  std::vector<BoardRow> Top;
  std::optional<BoardRow> Own;
  std::vector<BoardRow> Around;  // ranks after Top's, the player's own included, in rank order
};

/// What a statistics upload is judged against: the account's age, its stored statistics and the
/// history of its power level.
struct PlayerProgress {
  std::int64_t AccountCreatedAt = 0;  // seconds since 1970 UTC
  std::map<std::string, std::int32_t> Statistics;
  /// Each change of "level_power": (when, the new level), oldest first.
  std::vector<std::pair<std::int64_t, std::int32_t>> PowerChanges;
};

/// A score as the boards took it: the player's rank and best of all time and of its week.
struct ScoreResult {
  int Rank = 0;           // among the public scores (where a hidden one would stand)
  std::int64_t Best = 0;  // the player's best on the board
  bool Hidden = false;    // the best waits for review
  int WeekRank = 0;       // the same on the board of the week (0: no score there)
  std::int64_t WeekBest = 0;
  bool operator==(const ScoreResult&) const = default;
};

struct HiddenScore {
  std::string Board, PlayerId;
  std::int64_t Score = 0;
  std::int64_t SubmittedAt = 0;  // seconds since 1970 UTC
};

class Storage {
 public:
  /// Applies the migrations this database lacks (one server at a time). With `migrate` false (a
  /// read replica) only checks that the schema is the latest. Throws DatabaseError.
  explicit Storage(Database& database, bool migrate = true);

  /// The schema version after the migrations (the highest applied).
  int SchemaVersion();
  static int LatestSchemaVersion();

  ~Storage();

  /// Finds or makes the account of the login, and opens its session, in one transaction. Of
  /// logins racing for a new device exactly one reports Created. Throws DatabaseError.
  LoginRecord LoginDevice(const DeviceLogin& login);
  /// The same for several logins in one transaction: an outcome for each, in order. When the
  /// database refuses one, the others are tried again each alone, so that a login's failure is
  /// only its own. Throws DatabaseError when the database is unavailable.
  std::vector<LoginOutcome> LoginDevices(const std::vector<DeviceLogin>& logins);
  /// LoginDevice, with `done` called once the login has committed. On SQLite, whose writers take
  /// turns, the logins that wait meanwhile commit together on the storage's writer thread, which
  /// calls `done` (group commit); on PostgreSQL, which commits them side by side, the login runs
  /// at once on this thread.
  void LoginDeviceLater(DeviceLogin login, LoginDone done);
  /// Login groups committed together on SQLite, and the logins they carried (0 on PostgreSQL).
  std::pair<std::int64_t, std::int64_t> LoginGroups() const;
  /// Commits the logins still waiting and stops the writer thread (later logins run at once):
  /// at the end, while whatever their `done` answers still exists.
  void FinishLogins();
  void AddSession(const std::string& tokenHash, const std::string& playerId,
                  std::int64_t expiresAt);
  /// The player of a session that has not expired at `now`.
  std::optional<std::string> SessionPlayer(const std::string& tokenHash, std::int64_t now);
  /// Ends the session; false when there was none.
  bool EndSession(const std::string& tokenHash);
  /// Removes sessions that expired before `now`; returns how many.
  std::int64_t RemoveExpiredSessions(std::int64_t now);

  /// Stores the statistics that changed, each change kept in the player's history with `now`,
  /// unless `judge`, shown the player's progress so far, gives a reason to refuse them: then
  /// nothing is stored and the reason returned.
  std::string PutStatistics(const std::string& playerId,
                            const std::vector<std::pair<std::string, std::int32_t>>& statistics,
                            std::int64_t now,
                            const std::function<std::string(const PlayerProgress&)>& judge = {});
  std::vector<std::pair<std::string, std::int32_t>> GetStatistics(const std::string& playerId);
  std::optional<std::int32_t> GetStatistic(const std::string& playerId, const std::string& name);

  void PutUserData(const std::string& playerId, const std::map<std::string, std::string>& data,
                   std::int64_t now);
  std::map<std::string, UserDataRecord> GetUserData(const std::string& playerId);

  // --- boards (server/board_storage.cpp) ---
  /// Keeps the player's best score on `board` and, unless `thisWeek` is false (a record kept from
  /// before), on its board of the week that holds `now` (seconds since 1970 UTC). A new best is
  /// hidden from the public boards when `review`, given the best so far (none for a first score),
  /// says it waits for review, and whenever the best so far is hidden. The ranks are 1 for the
  /// best, and equal scores rank by who reached them first (then by player identifier).
  ScoreResult SubmitScore(const std::string& board, const std::string& playerId, std::int64_t score,
                          std::int64_t now,
                          const std::function<bool(std::optional<std::int64_t>)>& review = {},
                          bool thisWeek = true);
  /// The best `top` public rows of `board` (a weekly one by its name: server/board_week.h) and,
  /// with a `playerId`, that player's row and the `around` rows above and below it that are not
  /// in the top rows.
  BoardPage ReadBoard(const std::string& board, int top, int around,
                      const std::string& playerId = {});
  /// Removes the weekly boards whose week ended at or before `endedBy`; returns how many.
  int RemoveWeeklyBoards(std::int64_t endedBy);
  /// Every score waiting for review, oldest first.
  std::vector<HiddenScore> HiddenScores();
  /// Shows the player's scores waiting for review (`show`), or removes them; how many (a score
  /// counts once on each board it waits on: all time and its week).
  int ReviewScores(const std::string& playerId, bool show);

  /// True when the database answers a trivial query.
  bool Healthy();
  /// Whether the database answers, as the calls above found it.
  const DatabaseWatch& Watch() const { return database.Watch(); }

 private:
  void Migrate();
  /// Runs `work` on a borrowed connection and tells the database's watch how it went.
  template <class Work>
  auto Use(Work&& work) -> decltype(work(std::declval<Connection&>()));
  /// The same on `connection` (none: a borrowed one).
  template <class Work>
  auto UseOn(Connection* connection, Work&& work) -> decltype(work(std::declval<Connection&>()));
  std::vector<LoginOutcome> LoginDevicesOn(Connection* connection,
                                           const std::vector<DeviceLogin>& logins);
  Database& database;
  std::atomic<std::int64_t> loginGroups{0}, groupedLogins{0};
  std::once_flag writerStarted;                  // at the first login, on SQLite
  std::unique_ptr<Connection> writerConnection;  // the login writer's own
  std::unique_ptr<LoginWriter> loginWriter;      // SQLite's group commit
};

template <class Work>
auto Storage::Use(Work&& work) -> decltype(work(std::declval<Connection&>())) {
  return UseOn(nullptr, std::forward<Work>(work));
}

template <class Work>
auto Storage::UseOn(Connection* connection, Work&& work)
    -> decltype(work(std::declval<Connection&>())) {
  DatabaseWatch& watch = database.Watch();
  try {
    std::optional<Database::Lease> lease;
    if (!connection) connection = &*lease.emplace(database.Borrow());
    if constexpr (std::is_void_v<decltype(work(*connection))>) {
      work(*connection);
      watch.Answered();
    } else {
      auto result = work(*connection);
      watch.Answered();
      return result;
    }
  } catch (const DatabaseError& error) {
    if (error.Unavailable)
      watch.Failed(error.what());
    else
      watch.Answered();  // it answered, refusing a statement
    throw;
  }
}

}  // namespace Server
