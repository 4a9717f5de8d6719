// The leaderboard service: named boards of integer scores (the game submits its distance record to
// "distance"). Each board is kept on the device, in the stored-settings store, as the top 20 scores
// with their times; while the backend client is signed in every submitted score also goes to the
// game server's board (the local board stays as the offline copy). The application owns one per
// scene; game code reaches it through scene.TryService<Leaderboard>() from any frame step. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Scene;
class StoredSettings;

struct LeaderboardEntry {
  int Score = 0;
  std::int64_t Time = 0;  // when it was submitted: seconds since 1970-01-01 UTC
  bool operator==(const LeaderboardEntry&) const = default;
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
  /// The best score on `board`, or nothing for an empty board.
  std::optional<int> Best(std::string_view board);
  /// The top `count` entries of `board`, best first (at most Capacity).
  std::vector<LeaderboardEntry> Entries(std::string_view board, int count = Capacity);

  /// The store key of `board`: "_leaderboard.<board>".
  static std::string KeyFor(std::string_view board);

 private:
  std::vector<LeaderboardEntry>& Load(std::string_view board);
  void Save(std::string_view board, const std::vector<LeaderboardEntry>& entries);
  void SubmitOnline(std::string_view board, int score);

  Scene& scene;
  StoredSettings& store;
  Clock clock;
  std::map<std::string, std::vector<LeaderboardEntry>, std::less<>> boards;
  std::set<std::string> unreadableBoards;  // could not be read: played in memory, never saved
};
