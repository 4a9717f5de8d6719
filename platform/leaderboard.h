// The leaderboard service: named boards of integer scores (the game submits its distance record to
// "distance"). Each board is kept on the device, in the stored-settings store, as the top 20 scores
// with their times; while the backend client is signed in every submitted score also goes to the
// game server's board (the local board stays as the offline copy), and so does a shot that beats
// the player's best of this week. The server's boards (all time and this week) are read through
// the backend client; the last page read of each is kept in the store, shown at once and replaced
// when a fresh one arrives. The application owns one per scene; game code reaches it through
// scene.TryService<Leaderboard>() from any frame step. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend_client.h"

class Scene;
class StoredSettings;

struct LeaderboardEntry {
  int Score = 0;
  std::int64_t Time = 0;  // when it was submitted: seconds since 1970-01-01 UTC
  bool operator==(const LeaderboardEntry&) const = default;
};

/// A page of a server board as last read, kept on the device.
struct OnlineBoard {
  BoardPage Page;
  std::int64_t FetchedAt = 0;  // when it came: seconds since 1970-01-01 UTC
};

/// Where the reading of a server board stands.
enum class EOnlineBoardStatus {
  NO_BACKEND,  // no game server is configured: boards need the online game
  CONNECTING,  // the login is under way; the read goes once it is in
  LOADING,     // a read is under way
  UP_TO_DATE,  // the last read came back (this run)
  OFFLINE,     // no answer came (or no login): the kept page, if any, stands
  REFUSED,     // the server answered the read with an error
};

/// Local boards, best score first; equal scores keep the order they came in (the older ranks
/// higher).
///
/// - Stored under the key "_leaderboard.<board>" as a JSON array, e.g.
///   [{"score":1234,"time":1718000000},{"score":900,"time":1717990000}]; every change rewrites the
///   key through the store, so a crash leaves the old or the new board, never a torn one.
/// - A board is read from the store the first time it is used and kept in memory after that.
/// - Unreadable data (not JSON, too deep or too large, not an array, or entries without an integer
///   "score") is logged as a warning once; the readable entries are kept (none when the text is not
///   JSON) and the stored text is copied to "_leaderboard.<board>.unreadable.<n>" (numbered, the
///   oldest copy dropped first) as soon as it is read, so nothing is silently lost.
/// - A board the store could not read at all (a read error) is played in memory for the run and
///   never saved over the stored one.
class Leaderboard {
 public:
  static constexpr int Capacity = 20;  // scores kept per board
  static constexpr std::string_view DistanceBoard = "distance";
  /// Seconds since 1970-01-01 UTC; the system clock unless a test gives its own.
  using Clock = std::function<std::int64_t()>;

  /// Registers itself as the scene's service. Construct after the scene and the store and destroy
  /// before them (declare it after both).
  Leaderboard(Scene& scene, StoredSettings& store, Clock clock = {});
  ~Leaderboard();
  Leaderboard(const Leaderboard&) = delete;
  Leaderboard& operator=(const Leaderboard&) = delete;

  static constexpr const char* MissingServiceHint =
      "construct a Leaderboard for the scene with its settings store (app/game_world.cpp does)";

  /// Adds `score` to `board` (a non-empty name). Returns its rank (1 = best) when it made the top
  /// Capacity, else 0 and nothing changes locally. Also sent to the server when signed in.
  int SubmitScore(std::string_view board, int score);
  /// A score that is no record: sent to the server when signed in and it beats the player's best
  /// of this week as far as this device knows (the last score's answer, or the kept week page
  /// while its week lasts); nothing is kept locally.
  void SubmitThisWeek(std::string_view board, int score);
  /// The player's record, sent to the server's all-time board only (not this week's) when
  /// signed in: once a run after the login, so that a record set offline, or before the boards
  /// were kept, has its place.
  void SubmitRecordOnline(std::string_view board, int record);
  /// The best score on `board`, or nothing for an empty board.
  std::optional<int> Best(std::string_view board);
  /// The top `count` entries of `board`, best first (at most Capacity).
  std::vector<LeaderboardEntry> Entries(std::string_view board, int count = Capacity);

  /// The store key of `board`: "_leaderboard.<board>".
  static std::string KeyFor(std::string_view board);

  // --- the server's boards ---
  /// Rows a page holds: the best, and above and below the player's own.
  static constexpr int OnlineTop = 50;
  static constexpr int OnlineAround = 5;
  /// Asks the server for a fresh page of `board`'s `period` (one read at a time per page); when
  /// the login is still under way the read waits for it (ask again each frame, as a screen does).
  void RefreshOnline(std::string_view board, EBoardPeriod period);
  /// The last page read of `board`'s `period` (read from the store at first use), or none.
  const OnlineBoard* Online(std::string_view board, EBoardPeriod period);
  EOnlineBoardStatus OnlineStatus(std::string_view board, EBoardPeriod period) const;
  /// Goes up whenever a page arrives, a read's status changes or a score is answered: views that
  /// show the boards compare it with the one they showed.
  std::uint64_t OnlineVersion() const { return onlineVersion; }

  /// The server's answer to the last score sent to `board` in this run, with the score.
  struct OnlineScore {
    int Score = 0;
    ScoreResult Result;
  };
  std::optional<OnlineScore> LastOnlineScore(std::string_view board) const;

  /// Seconds since 1970-01-01 UTC by the service's clock (what a page's age is measured with).
  std::int64_t Now() const { return clock(); }
  /// The store key of a server board's kept page: "_leaderboard.<board>.online.all" or ".week".
  static std::string OnlineKeyFor(std::string_view board, EBoardPeriod period);

 private:
  std::vector<LeaderboardEntry>& Load(std::string_view board);
  void Save(std::string_view board, const std::vector<LeaderboardEntry>& entries);
  void SubmitOnline(std::string_view board, int score, bool thisWeek = true);
  struct OnlinePage {
    std::optional<OnlineBoard> Kept;
    bool Loaded = false;  // read from the store
    bool Reading = false;
    EOnlineBoardStatus Status = EOnlineBoardStatus::OFFLINE;
  };
  OnlinePage& PageOf(std::string_view board, EBoardPeriod period);
  void SetStatus(OnlinePage& page, EOnlineBoardStatus status);
  /// The best of this week the device knows for `board`, if any.
  std::optional<std::int64_t> KnownWeekBest(const std::string& board);

  Scene& scene;
  StoredSettings& store;
  Clock clock;
  std::map<std::string, std::vector<LeaderboardEntry>, std::less<>> boards;
  std::set<std::string> unreadableBoards;  // could not be read: played in memory, never saved
  std::map<std::string, OnlinePage> onlinePages;                 // by OnlineKeyFor
  std::map<std::string, OnlineScore, std::less<>> onlineScores;  // by board
  std::uint64_t onlineVersion = 0;
  /// Lives as long as the service: handlers of reads still under way find it gone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
