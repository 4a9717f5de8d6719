// What the game server keeps: accounts (one per title, device kind and device identifier),
// sessions (token hashes with their expiry), the seven statistics and the user data of each
// player, and the score boards. One schema for both databases, created and upgraded by numbered
// migrations; every query is a prepared statement. Thread-safe: each call borrows a connection.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/database.h"

namespace Server {

struct LoginRecord {
  std::string PlayerId;
  bool Created = false;  // this call made the account
};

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
  bool operator==(const BoardRow&) const = default;
};

/// One read of a board: its best rows and, for a player, the player's own row with the rows about
/// it that are not among the best already.
struct BoardPage {
  std::vector<BoardRow> Top;
  std::optional<BoardRow> Own;
  std::vector<BoardRow> Around;  // ranks after Top's, the player's own included, in rank order
};

/// A score as the boards took it: the player's rank and best of all time and of its week.
struct ScoreResult {
  int Rank = 0;
  std::int64_t Best = 0;
  int WeekRank = 0;
  std::int64_t WeekBest = 0;
  bool operator==(const ScoreResult&) const = default;
};

class Storage {
 public:
  /// Applies the migrations this database lacks (one server at a time). With `migrate` false (a
  /// read replica) only checks that the schema is the latest. Throws DatabaseError.
  explicit Storage(Database& database, bool migrate = true);

  /// The schema version after the migrations (the highest applied).
  int SchemaVersion();
  static int LatestSchemaVersion();

  /// Finds the account of (title, kind, deviceId); makes it with `newPlayerId` when missing and
  /// `create` is set. Of logins racing for a new device exactly one reports Created. None when
  /// the account is missing and `create` is false. With a `tokenHash` the session (until
  /// `expiresAt`) is opened in the same transaction.
  std::optional<LoginRecord> LoginDevice(const std::string& title, const std::string& kind,
                                         const std::string& deviceId, bool create,
                                         const std::string& newPlayerId, std::int64_t now,
                                         const std::string& tokenHash = {},
                                         std::int64_t expiresAt = 0);
  void AddSession(const std::string& tokenHash, const std::string& playerId,
                  std::int64_t expiresAt);
  /// The player of a session that has not expired at `now`.
  std::optional<std::string> SessionPlayer(const std::string& tokenHash, std::int64_t now);
  /// Removes sessions that expired before `now`; returns how many.
  std::int64_t RemoveExpiredSessions(std::int64_t now);

  void PutStatistics(const std::string& playerId,
                     const std::vector<std::pair<std::string, std::int32_t>>& statistics);
  std::vector<std::pair<std::string, std::int32_t>> GetStatistics(const std::string& playerId);
  std::optional<std::int32_t> GetStatistic(const std::string& playerId, const std::string& name);

  void PutUserData(const std::string& playerId, const std::map<std::string, std::string>& data,
                   std::int64_t now);
  std::map<std::string, UserDataRecord> GetUserData(const std::string& playerId);

  // --- boards (server/board_storage.cpp) ---
  /// Keeps the player's best score on `board` and, unless `thisWeek` is false (a record kept from
  /// before), on its board of the week that holds `now` (seconds since 1970 UTC). The ranks are 1
  /// for the best, and equal scores rank by who reached them first (then by player identifier).
  ScoreResult SubmitScore(const std::string& board, const std::string& playerId, std::int64_t score,
                          std::int64_t now, bool thisWeek = true);
  /// The best `top` rows of `board` (a weekly one by its name: server/board_week.h) and, with a
  /// `playerId`, that player's row and the `around` rows above and below it that are not in the
  /// top rows.
  BoardPage ReadBoard(const std::string& board, int top, int around,
                      const std::string& playerId = {});
  /// Removes the weekly boards whose week ended at or before `endedBy`; returns how many.
  int RemoveWeeklyBoards(std::int64_t endedBy);

  /// True when the database answers a trivial query.
  bool Healthy();

 private:
  void Migrate();
  Database& database;
};

}  // namespace Server
