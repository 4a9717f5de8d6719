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

struct UserDataRecord {
  std::string Value;
  std::int64_t Updated = 0;  // seconds since 1970 UTC
};

struct BoardEntry {
  int Rank = 0;
  std::string PlayerId;
  std::int64_t Score = 0;
};

class Storage {
 public:
  /// Applies the migrations this database lacks (one server at a time). With `migrate` false (a
  /// read replica) only checks that the schema is the latest. Throws DatabaseError.
  explicit Storage(Database& database, bool migrate = true);

  /// The schema version after the migrations (the highest applied).
  int SchemaVersion();
  static int LatestSchemaVersion();

  /// Finds or makes the account of the login, and opens its session, in one transaction. Of
  /// logins racing for a new device exactly one reports Created.
  LoginRecord LoginDevice(const DeviceLogin& login);
  void AddSession(const std::string& tokenHash, const std::string& playerId,
                  std::int64_t expiresAt);
  /// The player of a session that has not expired at `now`.
  std::optional<std::string> SessionPlayer(const std::string& tokenHash, std::int64_t now);
  /// Ends the session; false when there was none.
  bool EndSession(const std::string& tokenHash);
  /// Removes sessions that expired before `now`; returns how many.
  std::int64_t RemoveExpiredSessions(std::int64_t now);

  void PutStatistics(const std::string& playerId,
                     const std::vector<std::pair<std::string, std::int32_t>>& statistics);
  std::vector<std::pair<std::string, std::int32_t>> GetStatistics(const std::string& playerId);
  std::optional<std::int32_t> GetStatistic(const std::string& playerId, const std::string& name);

  void PutUserData(const std::string& playerId, const std::map<std::string, std::string>& data,
                   std::int64_t now);
  std::map<std::string, UserDataRecord> GetUserData(const std::string& playerId);

  /// Keeps the player's best score on `board`; returns the player's rank (1 = best) and best.
  std::pair<int, std::int64_t> SubmitScore(const std::string& board, const std::string& playerId,
                                           std::int64_t score, std::int64_t now);
  std::vector<BoardEntry> TopScores(const std::string& board, int count);
  /// The player's rank and score on `board`, or none when the player has no score there.
  std::optional<BoardEntry> PlayerRank(const std::string& board, const std::string& playerId);

  /// True when the database answers a trivial query.
  bool Healthy();
  /// Whether the database answers, as the calls above found it.
  const DatabaseWatch& Watch() const { return database.Watch(); }

 private:
  void Migrate();
  /// Runs `work` on a borrowed connection and tells the database's watch how it went.
  template <class Work>
  auto Use(Work&& work) -> decltype(work(std::declval<Connection&>()));
  Database& database;
};

}  // namespace Server
