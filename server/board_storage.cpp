// The boards in storage: each player's best per board in `scores` (a best waiting for review is
// `hidden`: its player sees it, no public board does), in `score_counts` how many players hold
// each public score and in `score_buckets` how many hold a score of each 64 (scores 0-63, 64-127,
// ...). A rank is one more than the players above a score (a sum over the buckets above its own,
// a few dozen rows since distances are whole metres, and over the higher scores of its own bucket)
// plus those who reached the same score first (an index range); counting the scores above instead
// took 25-50 ms on a board of a million, and summing every count above a score about 1 ms. The
// counts change in the transaction that changes a best, so they are always exact.
#include <algorithm>
#include <functional>

#include "platform/backend_wire.h"
#include "server/board_week.h"
#include "server/storage.h"

namespace Server {
namespace {

// The player's account row is locked first: two scores of one player never race, so a best and
// its count change together. On each board (all time, then the week) counts are then touched
// lowest score first, then buckets lowest first, so two transactions never wait on each other in
// a circle.
constexpr Statement LockPlayer{
    "board_lock_player",
    "UPDATE accounts SET created_at = created_at WHERE player_id = $1 RETURNING player_id"};
constexpr Statement SelectBest{
    "board_select_best",
    "SELECT score, updated_at, hidden FROM scores WHERE board = $1 AND player_id = $2"};
constexpr Statement UpsertBest{
    "board_upsert_best",
    "INSERT INTO scores (board, player_id, score, updated_at, hidden) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (board, player_id) DO UPDATE SET score = excluded.score, "
    "updated_at = excluded.updated_at, hidden = excluded.hidden"};
constexpr Statement CountPlayerIn{
    "board_count_player_in",
    "INSERT INTO score_counts (board, score, players) VALUES ($1, $2, 1) "
    "ON CONFLICT (board, score) DO UPDATE SET players = score_counts.players + 1"};
constexpr Statement CountPlayerOut{
    "board_count_player_out",
    "UPDATE score_counts SET players = players - 1 WHERE board = $1 AND score = $2"};
constexpr std::int64_t BucketScores = 64;  // as migration 6 groups them
constexpr Statement BucketPlayerIn{
    "board_bucket_player_in",
    "INSERT INTO score_buckets (board, bucket, players) VALUES ($1, $2, 1) "
    "ON CONFLICT (board, bucket) DO UPDATE SET players = score_buckets.players + 1"};
constexpr Statement BucketPlayerOut{
    "board_bucket_player_out",
    "UPDATE score_buckets SET players = players - 1 WHERE board = $1 AND bucket = $2"};
constexpr Statement NoteWeeklyBoard{
    "board_note_weekly",
    "INSERT INTO weekly_boards (board, ends_at) VALUES ($1, $2) ON CONFLICT (board) DO NOTHING"};

// Above score $2: the buckets above its own ($3) and the higher scores of its bucket (below $4,
// the next bucket's first score).
constexpr Statement PlayersAbove{
    "board_players_above",
    "SELECT COALESCE((SELECT SUM(players) FROM score_buckets WHERE board = $1 AND bucket > $3), 0) "
    "+ COALESCE((SELECT SUM(players) FROM score_counts WHERE board = $1 AND score > $2 AND "
    "score < $4), 0)"};
// Public scores only: a best waiting for review that got there first takes no one's place.
constexpr Statement EarlierAtScore{
    "board_earlier_at_score",
    "SELECT COUNT(*) FROM scores WHERE board = $1 AND hidden = 0 AND score = $2 "
    "AND (updated_at < $3 OR (updated_at = $3 AND player_id < $4))"};

// Public rows with their names and flags: $2 and $3 are the user-data keys of the name and the
// country.
constexpr Statement TopRows{
    "board_top_rows",
    "SELECT s.player_id, s.score, n.value, c.value FROM scores s "
    "LEFT JOIN user_data n ON n.player_id = s.player_id AND n.data_key = $2 "
    "LEFT JOIN user_data c ON c.player_id = s.player_id AND c.data_key = $3 "
    "WHERE s.board = $1 AND s.hidden = 0 ORDER BY s.score DESC, s.updated_at, s.player_id LIMIT "
    "$4"};
// The neighbours of a row at ($4 score, $5 time, $6 player), nearest first: those who reached the
// same score earlier or later, then the higher or lower scores ($7 rows at most).
constexpr Statement EarlierRows{
    "board_earlier_rows",
    "SELECT s.player_id, s.score, n.value, c.value FROM scores s "
    "LEFT JOIN user_data n ON n.player_id = s.player_id AND n.data_key = $2 "
    "LEFT JOIN user_data c ON c.player_id = s.player_id AND c.data_key = $3 "
    "WHERE s.board = $1 AND s.hidden = 0 AND s.score = $4 AND (s.updated_at < $5 OR (s.updated_at "
    "= $5 AND "
    "s.player_id < $6)) ORDER BY s.updated_at DESC, s.player_id DESC LIMIT $7"};
constexpr Statement HigherRows{
    "board_higher_rows",
    "SELECT s.player_id, s.score, n.value, c.value FROM scores s "
    "LEFT JOIN user_data n ON n.player_id = s.player_id AND n.data_key = $2 "
    "LEFT JOIN user_data c ON c.player_id = s.player_id AND c.data_key = $3 "
    "WHERE s.board = $1 AND s.hidden = 0 AND s.score > $4 "
    "ORDER BY s.score, s.updated_at DESC, s.player_id DESC LIMIT $5"};
constexpr Statement LaterRows{
    "board_later_rows",
    "SELECT s.player_id, s.score, n.value, c.value FROM scores s "
    "LEFT JOIN user_data n ON n.player_id = s.player_id AND n.data_key = $2 "
    "LEFT JOIN user_data c ON c.player_id = s.player_id AND c.data_key = $3 "
    "WHERE s.board = $1 AND s.hidden = 0 AND s.score = $4 AND (s.updated_at > $5 OR (s.updated_at "
    "= $5 AND "
    "s.player_id > $6)) ORDER BY s.updated_at, s.player_id LIMIT $7"};
constexpr Statement LowerRows{
    "board_lower_rows",
    "SELECT s.player_id, s.score, n.value, c.value FROM scores s "
    "LEFT JOIN user_data n ON n.player_id = s.player_id AND n.data_key = $2 "
    "LEFT JOIN user_data c ON c.player_id = s.player_id AND c.data_key = $3 "
    "WHERE s.board = $1 AND s.hidden = 0 AND s.score < $4 "
    "ORDER BY s.score DESC, s.updated_at, s.player_id LIMIT $5"};
constexpr Statement OwnRow{
    "board_own_row",
    "SELECT s.player_id, s.score, n.value, c.value, s.updated_at, s.hidden FROM scores s "
    "LEFT JOIN user_data n ON n.player_id = s.player_id AND n.data_key = $2 "
    "LEFT JOIN user_data c ON c.player_id = s.player_id AND c.data_key = $3 "
    "WHERE s.board = $1 AND s.player_id = $4"};

constexpr Statement EndedWeeklyBoards{
    "board_ended_weekly", "SELECT board FROM weekly_boards WHERE ends_at <= $1 ORDER BY ends_at"};
// A board's rows go a batch at a time, so no transaction holds the tables for long.
constexpr Statement RemoveScoresBatch{
    "board_remove_scores_batch",
    "DELETE FROM scores WHERE board = $1 AND player_id IN "
    "(SELECT player_id FROM scores WHERE board = $1 LIMIT 5000) RETURNING player_id"};
constexpr Statement RemoveCounts{"board_remove_counts",
                                 "DELETE FROM score_counts WHERE board = $1"};
constexpr Statement RemoveBuckets{"board_remove_buckets",
                                  "DELETE FROM score_buckets WHERE board = $1"};
constexpr Statement ForgetWeeklyBoard{"board_forget_weekly",
                                      "DELETE FROM weekly_boards WHERE board = $1"};

constexpr Statement SelectHidden{
    "board_select_hidden",
    "SELECT board, player_id, score, updated_at FROM scores WHERE hidden = 1 "
    "ORDER BY updated_at, board, player_id"};
// Boards in name order ("distance" before "distance:2027-W01"), as a score counts them.
constexpr Statement ShowHidden{
    "board_show_hidden",
    "UPDATE scores SET hidden = 0 WHERE player_id = $1 AND hidden = 1 RETURNING board, score"};
constexpr Statement DeleteHidden{
    "board_delete_hidden",
    "DELETE FROM scores WHERE player_id = $1 AND hidden = 1 RETURNING board"};

/// The name a board shows: the stored shirt name cut to its limit, or "Player" when there is
/// none or it holds what a board does not show.
std::string ShownName(const std::optional<std::string>& stored) {
  const std::string_view unnamed = BackendWire::UnnamedPlayer;
  if (!stored) return std::string(unnamed);
  std::string name = *stored;
  std::size_t characters = 0, cut = name.size();
  const bool valid = BackendWire::ForEachCodePoint(name, [&](char32_t) { ++characters; });
  if (!valid) return std::string(unnamed);
  if (characters > BackendWire::MaxNameLength) {
    std::size_t kept = 0;
    for (cut = 0; cut < name.size(); ++cut)
      if ((static_cast<unsigned char>(name[cut]) & 0xC0) != 0x80 &&
          kept++ == BackendWire::MaxNameLength)
        break;
    name.resize(cut);
  }
  const bool blank = name.find_first_not_of(' ') == std::string::npos;
  if (blank || !BackendWire::IsBoardName(name)) return std::string(unnamed);
  return name;
}

BoardRow RowFrom(const SqlRow& row, int rank) {
  BoardRow out;
  out.Rank = rank;
  out.PlayerId = row.Text(0);
  out.Score = row.Integer(1);
  out.Name = ShownName(row.Cells.at(2));
  const std::optional<std::string>& country = row.Cells.at(3);
  if (country && BackendWire::IsCountryCode(*country)) out.Country = *country;
  return out;
}

std::int64_t BucketOf(std::int64_t score) { return score / BucketScores; }

/// The rank of a best of `score` reached at `at` by `player`.
int RankOf(Connection& connection, const std::string& board, std::int64_t score, std::int64_t at,
           const std::string& player) {
  const std::int64_t bucket = BucketOf(score);
  const std::int64_t above =
      connection.Run(PlayersAbove, {board, score, bucket, (bucket + 1) * BucketScores})
          .at(0)
          .Integer(0);
  const std::int64_t earlier =
      connection.Run(EarlierAtScore, {board, score, at, player}).at(0).Integer(0);
  return static_cast<int>(above + earlier + 1);
}

struct Kept {
  int Rank = 0;
  std::int64_t Best = 0;
  bool Hidden = false;
};

/// Keeps `score` as the player's best on `board` when it beats the best so far, hidden when
/// `hide` says so for the best so far (none for a first) or that best is hidden; the rank and the
/// best after.
template <class Hide>
Kept KeepBest(Connection& connection, const std::string& board, const std::string& player,
              std::int64_t score, std::int64_t now, const Hide& hide) {
  const SqlRows held = connection.Run(SelectBest, {board, player});
  const std::optional<std::int64_t> before =
      held.empty() ? std::nullopt : std::optional(held[0].Integer(0));
  Kept kept{0, score, false};
  std::int64_t at = now;
  if (before && *before >= score) {
    kept.Best = *before;
    at = held[0].Integer(1);
    kept.Hidden = held[0].Integer(2) != 0;
  } else {
    const bool wasHidden = !held.empty() && held[0].Integer(2) != 0;
    kept.Hidden = wasHidden || hide(before);
    // Only public scores are counted; the old best is always the lower score: it goes first.
    const bool out = before && !wasHidden, in = !kept.Hidden;
    if (out) connection.Run(CountPlayerOut, {board, *before});
    if (in) connection.Run(CountPlayerIn, {board, score});
    if (out && in && BucketOf(*before) == BucketOf(score)) {
      // Its bucket holds as many as before.
    } else {
      if (out) connection.Run(BucketPlayerOut, {board, BucketOf(*before)});
      if (in) connection.Run(BucketPlayerIn, {board, BucketOf(score)});
    }
    connection.Run(UpsertBest, {board, player, score, now, kept.Hidden ? 1 : 0});
  }
  kept.Rank = RankOf(connection, board, kept.Best, at, player);
  return kept;
}

/// Rows of `statement` (a neighbours query) for the row at (`score`, `at`, `player`).
SqlRows Neighbours(Connection& connection, const Statement& statement, const std::string& board,
                   std::int64_t score, std::int64_t at, const std::string& player, int limit,
                   bool sameScore) {
  if (limit <= 0) return {};
  const std::string_view name = BackendWire::NameKey, country = BackendWire::CountryKey;
  if (sameScore) return connection.Run(statement, {board, name, country, score, at, player, limit});
  return connection.Run(statement, {board, name, country, score, limit});
}

}  // namespace

ScoreResult Storage::SubmitScore(const std::string& board, const std::string& playerId,
                                 std::int64_t score, std::int64_t now,
                                 const std::function<bool(std::optional<std::int64_t>)>& review,
                                 bool thisWeek) {
  const BoardWeek week = WeekOf(now);
  const std::string weekly = WeeklyBoard(board, week);
  return Use([&](Connection& connection) {
    return InWriteTransaction(connection, [&] {
      if (connection.Run(LockPlayer, {playerId}).empty())
        throw DatabaseError("a score for an unknown player");
      ScoreResult result;
      const Kept allTime =
          KeepBest(connection, board, playerId, score, now,
                   [&](std::optional<std::int64_t> best) { return review && review(best); });
      result.Rank = allTime.Rank;
      result.Best = allTime.Best;
      result.Hidden = allTime.Hidden;
      if (thisWeek) {
        // The week's board is judged alike: a player whose best waits for review waits there too.
        connection.Run(NoteWeeklyBoard, {weekly, week.EndsAt});
        const Kept weekBest = KeepBest(connection, weekly, playerId, score, now,
                                       [&](std::optional<std::int64_t>) { return allTime.Hidden; });
        result.WeekRank = weekBest.Rank;
        result.WeekBest = weekBest.Best;
      } else if (const SqlRows held = connection.Run(SelectBest, {weekly, playerId});
                 !held.empty()) {
        result.WeekBest = held[0].Integer(0);
        result.WeekRank = RankOf(connection, weekly, result.WeekBest, held[0].Integer(1), playerId);
      }
      return result;
    });
  });
}

BoardPage Storage::ReadBoard(const std::string& board, int top, int around,
                             const std::string& playerId) {
  return Use([&](Connection& connection) {
    const std::string_view nameKey = BackendWire::NameKey, countryKey = BackendWire::CountryKey;
    BoardPage page;
    for (const SqlRow& row : connection.Run(TopRows, {board, nameKey, countryKey, top}))
      page.Top.push_back(RowFrom(row, static_cast<int>(page.Top.size()) + 1));
    if (playerId.empty()) return page;
    const SqlRows own = connection.Run(OwnRow, {board, nameKey, countryKey, playerId});
    if (own.empty()) return page;
    const std::int64_t score = own[0].Integer(1), at = own[0].Integer(4);
    const int rank = RankOf(connection, board, score, at, playerId);
    page.Own = RowFrom(own[0], rank);
    page.Own->Hidden = own[0].Integer(5) != 0;
    if (rank <= top) {
      if (page.Own->Hidden) {
        // Its owner sees it where it would stand; the public rows after it go one place down.
        page.Top.insert(page.Top.begin() + (rank - 1), *page.Own);
        for (std::size_t i = static_cast<std::size_t>(rank); i < page.Top.size(); ++i)
          ++page.Top[i].Rank;
        if (page.Top.size() > static_cast<std::size_t>(top)) page.Top.pop_back();
      }
      return page;
    }

    // The rows just above (nearest first), of which those below the top rows are shown.
    const int wantedAbove = std::min(around, rank - 1 - top);
    SqlRows above =
        Neighbours(connection, EarlierRows, board, score, at, playerId, wantedAbove, true);
    const SqlRows higher = Neighbours(connection, HigherRows, board, score, at, playerId,
                                      wantedAbove - static_cast<int>(above.size()), false);
    above.insert(above.end(), higher.begin(), higher.end());
    for (std::size_t i = above.size(); i-- > 0;)
      page.Around.push_back(RowFrom(above[i], rank - 1 - static_cast<int>(i)));
    page.Around.push_back(*page.Own);
    SqlRows below = Neighbours(connection, LaterRows, board, score, at, playerId, around, true);
    const SqlRows lower = Neighbours(connection, LowerRows, board, score, at, playerId,
                                     around - static_cast<int>(below.size()), false);
    below.insert(below.end(), lower.begin(), lower.end());
    for (std::size_t i = 0; i < below.size(); ++i)
      page.Around.push_back(RowFrom(below[i], rank + 1 + static_cast<int>(i)));
    return page;
  });
}

int Storage::RemoveWeeklyBoards(std::int64_t endedBy) {
  return Use([&](Connection& connection) {
    int removed = 0;
    for (const SqlRow& ended : connection.Run(EndedWeeklyBoards, {endedBy})) {
      const std::string board = ended.Text(0);
      while (!InWriteTransaction(connection, [&] {
                return connection.Run(RemoveScoresBatch, {board});
              }).empty()) {
      }
      InWriteTransaction(connection, [&] {
        connection.Run(RemoveCounts, {board});
        connection.Run(RemoveBuckets, {board});
        connection.Run(ForgetWeeklyBoard, {board});
      });
      ++removed;
    }
    return removed;
  });
}

std::vector<HiddenScore> Storage::HiddenScores() {
  return Use([&](Connection& connection) {
    std::vector<HiddenScore> hidden;
    for (const SqlRow& row : connection.Run(SelectHidden, {}))
      hidden.push_back({row.Text(0), row.Text(1), row.Integer(2), row.Integer(3)});
    return hidden;
  });
}

int Storage::ReviewScores(const std::string& playerId, bool show) {
  return Use([&](Connection& connection) {
    return InWriteTransaction(connection, [&] {
      connection.Run(LockPlayer, {playerId});
      if (!show) return static_cast<int>(connection.Run(DeleteHidden, {playerId}).size());
      // Shown scores join the counts, boards in name order as scores count them.
      SqlRows shown = connection.Run(ShowHidden, {playerId});
      std::sort(shown.begin(), shown.end(),
                [](const SqlRow& a, const SqlRow& b) { return a.Text(0) < b.Text(0); });
      for (const SqlRow& row : shown) {
        connection.Run(CountPlayerIn, {row.Text(0), row.Integer(1)});
        connection.Run(BucketPlayerIn, {row.Text(0), BucketOf(row.Integer(1))});
      }
      return static_cast<int>(shown.size());
    });
  });
}

}  // namespace Server
