/*
 * Keeps local score lists in memory over the settings store, and exchanges scores and pages with
 * the game server through the scene's BackendClient. A local score goes through Load, which fills
 * the cache on first use, then into its place in the list, then back out through Save. Server work
 * runs beside this: SubmitOnline and RefreshOnline start a request and return, and their handlers
 * later store the answer and raise onlineVersion. The handlers that touch the service first check
 * `alive`, since an answer may come after the service is gone.
 */
#include "platform/leaderboard.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <limits>

#include "platform/backend_client.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/stored_json.h"

namespace {

std::int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

/// Readable entries of a stored board; `clean` turns false when anything had to be left out.
std::vector<LeaderboardEntry> Parse(const std::string& text, bool& clean) {
  // Bad items are skipped one by one, so a single broken entry does not cost the rest of the
  // board. Text that is no array at all gives an empty list with `clean` false.
  std::vector<LeaderboardEntry> entries;
  clean = true;
  const std::optional<Json> document = StoredJson::Parse(text);
  if (!document || !document->is_array()) {
    clean = false;
    return entries;
  }
  for (const Json& item : *document) {
    const Json* score = item.is_object() && item.contains("score") ? &item["score"] : nullptr;
    if (!score || !score->is_number_integer()) {
      clean = false;
      continue;
    }
    // Read as 64 bits and range-checked before the narrowing: a stored 3000000000 is dropped,
    // where a plain cast to int would turn it into a different score.
    const std::int64_t value = score->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      clean = false;
      continue;
    }
    LeaderboardEntry entry;
    entry.Score = static_cast<int>(value);
    // A missing or non-integer time is not damage: the entry stays with Time 0 and `clean` is left
    // alone.
    if (const auto time = item.find("time"); time != item.end() && time->is_number_integer())
      entry.Time = time->get<std::int64_t>();
    entries.push_back(entry);
  }
  // Stored best first; a hand-edited file may not be, and the order is what ranks mean.
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.Score > b.Score; });
  // Runs after the sort, so the lowest scores are the ones cut. A list that is only too long still
  // counts as clean.
  if (entries.size() > static_cast<std::size_t>(Leaderboard::Capacity))
    entries.resize(Leaderboard::Capacity);
  return entries;
}

}  // namespace

// An empty `clock` falls back to the system clock, so the member can be called without a check.
Leaderboard::Leaderboard(Scene& scene, StoredSettings& store, Clock clock)
    : scene(scene), store(store), clock(clock ? std::move(clock) : Clock(SystemSeconds)) {
  scene.SetService<Leaderboard>(this);
}

Leaderboard::~Leaderboard() {
  // Unregisters only itself: if another Leaderboard has since become the scene's service, that one
  // stays.
  if (scene.TryService<Leaderboard>() == this) scene.SetService<Leaderboard>(nullptr);
}

std::string Leaderboard::KeyFor(std::string_view board) {
  return "_leaderboard." + std::string(board);
}

int Leaderboard::SubmitScore(std::string_view board, int score) {
  assert(!board.empty() &&
         "Leaderboard::SubmitScore: name the board, e.g. Leaderboard::DistanceBoard");
  // The list is sorted best first, so the first lower score marks the place. With 900, 700, 700,
  // 500 on the board, a new 700 lands before the 500 and gets rank 4.
  std::vector<LeaderboardEntry>& entries = Load(board);
  // After every equal score: the older one keeps the higher rank.
  const auto at = std::find_if(entries.begin(), entries.end(),
                               [score](const LeaderboardEntry& e) { return e.Score < score; });
  // Worked out before the insert, which invalidates `at`. On a full board with nothing lower, `at`
  // is the end and the rank is 21, which the capacity check turns into 0.
  const auto rank = static_cast<int>(at - entries.begin()) + 1;
  // Comes before the capacity check, so a score too low for the local list still reaches the
  // server.
  SubmitOnline(board, score);
  if (rank > Capacity) return 0;
  entries.insert(at, LeaderboardEntry{score, clock()});
  if (entries.size() > static_cast<std::size_t>(Capacity)) entries.resize(Capacity);
  Save(board, entries);
  return rank;
}

// Without a client or a login the score is dropped here, not queued for later. `thisWeek` is
// handed on to the client unchanged.
void Leaderboard::SubmitOnline(std::string_view board, int score, bool thisWeek) {
  BackendClient* client = scene.TryService<BackendClient>();
  if (!client || !client->IsSignedIn()) return;
  const std::string name(board);
  client->SubmitScore(
      name, score,
      [this, name, score, alive = std::weak_ptr<bool>(alive)](const ScoreResult& result) {
        // Must come before any use of the members: once the service is destroyed, `this` dangles.
        // The error handler captures only the name and needs no such check.
        if (alive.expired()) return;
        Debug::Log("Leaderboard \"" + name + "\": online rank " + std::to_string(result.Rank) +
                   ", this week " + std::to_string(result.WeekRank));
        onlineScores[name] = OnlineScore{score, result};
        ++onlineVersion;
      },
      [name](const BackendError& error) {
        Debug::Log("Leaderboard \"" + name + "\": not sent online: " + error.GenerateErrorReport());
      },
      thisWeek);
}

void Leaderboard::SubmitRecordOnline(std::string_view board, int record) {
  if (record > 0) SubmitOnline(board, record, false);
}

// An unknown week best counts as beatable, so the score is sent. With a known best of 1200, a 1200
// stays here and a 1201 goes out.
void Leaderboard::SubmitThisWeek(std::string_view board, int score) {
  const std::string name(board);
  const std::optional<std::int64_t> best = KnownWeekBest(name);
  if (best && score <= *best) return;
  SubmitOnline(board, score);
}

// The answer to a score sent in this run goes before the kept page. A page of the running week
// without an own row means a best of 0; a page whose week has ended says nothing.
std::optional<std::int64_t> Leaderboard::KnownWeekBest(const std::string& board) {
  if (const auto sent = onlineScores.find(board); sent != onlineScores.end())
    return sent->second.Result.WeekBest;
  const OnlineBoard* week = Online(board, EBoardPeriod::THIS_WEEK);
  // A kept page speaks for its own week only.
  if (week && week->Page.EndsAt > clock())
    return week->Page.Own ? std::optional<std::int64_t>(week->Page.Own->Score)
                          : std::optional<std::int64_t>(0);
  return std::nullopt;
}

std::optional<Leaderboard::OnlineScore> Leaderboard::LastOnlineScore(std::string_view board) const {
  const auto it = onlineScores.find(board);
  if (it == onlineScores.end()) return std::nullopt;
  return it->second;
}

// --- the server's boards -------------------------------------------------------------------------

std::string Leaderboard::OnlineKeyFor(std::string_view board, EBoardPeriod period) {
  return KeyFor(board) + (period == EBoardPeriod::THIS_WEEK ? ".online.week" : ".online.all");
}

// The returned reference stays valid while other pages are added, because a std::map does not move
// its elements.
Leaderboard::OnlinePage& Leaderboard::PageOf(std::string_view board, EBoardPeriod period) {
  const std::string key = OnlineKeyFor(board, period);
  OnlinePage& page = onlinePages[key];
  if (page.Loaded) return page;
  // Set before the store is read, so an absent or unreadable page is tried once and not again at
  // every call.
  page.Loaded = true;
  if (store.Status(key) != StoredSettings::EStatus::FOUND) return page;
  // A kept page is a copy of what the server holds: one that cannot be read is read again.
  const std::optional<Json> kept = StoredJson::Parse(store.GetString(key));
  const Json* fetched = kept && kept->is_object() ? &(*kept)["fetched_at"] : nullptr;
  std::optional<BoardPage> read;
  if (kept && kept->is_object() && kept->contains("page"))
    read = BoardPage::FromJson((*kept)["page"].dump());
  if (!read || !fetched || !fetched->is_number_integer()) {
    Debug::LogWarning("Leaderboard: the board kept under \"" + key +
                      "\" cannot be read; it is read from the server again");
    return page;
  }
  page.Kept = OnlineBoard{std::move(*read), fetched->get<std::int64_t>()};
  return page;
}

// The pointer leads into the service's own page, and a later answer overwrites that same object.
// Copy what must outlast the current use.
const OnlineBoard* Leaderboard::Online(std::string_view board, EBoardPeriod period) {
  OnlinePage& page = PageOf(board, period);
  return page.Kept ? &*page.Kept : nullptr;
}

// Only looks the page up and never loads it; one not used yet in this run reports OFFLINE. A scene
// without a client reports NO_BACKEND whatever the page says.
EOnlineBoardStatus Leaderboard::OnlineStatus(std::string_view board, EBoardPeriod period) const {
  if (!scene.TryService<BackendClient>()) return EOnlineBoardStatus::NO_BACKEND;
  const auto it = onlinePages.find(OnlineKeyFor(board, period));
  return it == onlinePages.end() ? EOnlineBoardStatus::OFFLINE : it->second.Status;
}

// Views redraw on a version change, so setting the same status again must not raise it;
// RefreshOnline may be called every frame.
void Leaderboard::SetStatus(OnlinePage& page, EOnlineBoardStatus status) {
  if (page.Status == status) return;
  page.Status = status;
  ++onlineVersion;
}

void Leaderboard::RefreshOnline(std::string_view board, EBoardPeriod period) {
  OnlinePage& page = PageOf(board, period);
  BackendClient* client = scene.TryService<BackendClient>();
  if (!client) return SetStatus(page, EOnlineBoardStatus::NO_BACKEND);
  // Tested before the login, so a read under way keeps its LOADING status even if the player is
  // signed out meanwhile.
  if (page.Reading) return;
  if (!client->IsSignedIn())
    return SetStatus(
        page, client->IsLoggingIn() ? EOnlineBoardStatus::CONNECTING : EOnlineBoardStatus::OFFLINE);
  // Set before the request is made, so a handler that ran during the call would still have the
  // last word.
  page.Reading = true;
  SetStatus(page, EOnlineBoardStatus::LOADING);
  const std::string name(board);
  const std::string key = OnlineKeyFor(board, period);
  const std::weak_ptr<bool> living = alive;
  client->GetBoard(
      name, period, OnlineTop, OnlineAround,
      [this, key, living](const BoardPage& fresh) {
        if (living.expired()) return;
        // Found again by key, so the handler keeps no reference into the map while it waits.
        OnlinePage& read = onlinePages[key];
        read.Reading = false;
        read.Kept = OnlineBoard{fresh, clock()};
        const Json kept = {{"fetched_at", read.Kept->FetchedAt},
                           {"page", Json::parse(fresh.ToJson(), nullptr, false)}};
        store.SetString(key, StoredJson::Dump(kept));
        // Set directly: SetStatus would raise the version too, and one arrival would count twice.
        read.Status = EOnlineBoardStatus::UP_TO_DATE;
        ++onlineVersion;
      },
      [this, key, name, living](const BackendError& error) {
        if (living.expired()) return;
        OnlinePage& read = onlinePages[key];
        read.Reading = false;
        Debug::Log("Leaderboard \"" + name +
                   "\": the board was not read: " + error.GenerateErrorReport());
        // A status of 0 means no HTTP answer came, while a 403, for example, gives REFUSED. The
        // kept page is untouched either way.
        SetStatus(read, error.HttpStatus == 0 ? EOnlineBoardStatus::OFFLINE
                                              : EOnlineBoardStatus::REFUSED);
      });
}

std::optional<int> Leaderboard::Best(std::string_view board) {
  const std::vector<LeaderboardEntry>& entries = Load(board);
  if (entries.empty()) return std::nullopt;
  return entries.front().Score;
}

std::vector<LeaderboardEntry> Leaderboard::Entries(std::string_view board, int count) {
  const std::vector<LeaderboardEntry>& entries = Load(board);
  // Clamped at both ends: on a board of 12, a count of -3 gives none and 50 gives 12.
  const auto n = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(entries.size())));
  return {entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Absent boards are cached as empty lists, so the store is asked once per board. Callers may
// change the returned list in place, but must call Save themselves.
std::vector<LeaderboardEntry>& Leaderboard::Load(std::string_view board) {
  if (const auto it = boards.find(board); it != boards.end()) return it->second;
  std::vector<LeaderboardEntry> entries;
  const std::string key = KeyFor(board);
  switch (store.Status(key)) {
    case StoredSettings::EStatus::FOUND: {
      const std::string text = store.GetString(key);
      bool clean = true;
      entries = Parse(text, clean);
      if (!clean) {
        Debug::LogWarning("Leaderboard \"" + std::string(board) + "\": the stored board under \"" +
                          key + "\" is not a readable list of scores; kept " +
                          std::to_string(entries.size()) +
                          " readable entries and copied the text aside");
        // The copy has to be made now, because the next Save replaces the stored text with the
        // readable entries only.
        store.KeepCopy(key + ".unreadable", text);
      }
      break;
    }
    case StoredSettings::EStatus::UNREADABLE:
      Debug::LogError("Leaderboard \"" + std::string(board) +
                      "\": the stored board cannot be read; scores of this run are kept in memory "
                      "and the stored board is left as it is");
      // Marks the board for Save, which then leaves the stored one alone.
      unreadableBoards.emplace(board);
      break;
    case StoredSettings::EStatus::ABSENT:
      break;
  }
  return boards.emplace(std::string(board), std::move(entries)).first->second;
}

void Leaderboard::Save(std::string_view board, const std::vector<LeaderboardEntry>& entries) {
  if (unreadableBoards.count(std::string(board))) return;
  Json document = Json::array();
  for (const LeaderboardEntry& e : entries)
    document.push_back({{"score", e.Score}, {"time", e.Time}});
  store.SetString(KeyFor(board), StoredJson::Dump(document));
}
