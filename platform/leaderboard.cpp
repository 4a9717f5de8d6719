/*
 * Keeps ranked score lists in memory, each filled from stored JSON text on first use and written
 * back whole after an insertion. Submitting and both queries go through Load, which caches the
 * list in `boards` and hands out a reference to it. Load also fills `unreadableBoards`, which Save
 * consults, so a board has to be loaded before it is saved. The online submission runs beside
 * this: its rank or error is only logged and never changes the local list.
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
  std::vector<LeaderboardEntry> entries;
  clean = true;
  const std::optional<Json> document = StoredJson::Parse(text);
  if (!document || !document->is_array()) {
    clean = false;
    return entries;
  }
  for (const Json& item : *document) {
    // The presence check comes first because the const `[]` of the JSON library must not be used
    // with a missing key.
    const Json* score = item.is_object() && item.contains("score") ? &item["score"] : nullptr;
    if (!score || !score->is_number_integer()) {
      clean = false;
      continue;
    }
    const std::int64_t value = score->get<std::int64_t>();
    // Checked at 64 bits before narrowing: a stored 3000000000 is dropped instead of turning into
    // some other int.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      clean = false;
      continue;
    }
    LeaderboardEntry entry;
    entry.Score = static_cast<int>(value);
    // A missing or non-integer time leaves 0 and does not count as damage; the score alone decides
    // whether an entry is kept.
    if (const auto time = item.find("time"); time != item.end() && time->is_number_integer())
      entry.Time = time->get<std::int64_t>();
    entries.push_back(entry);
  }
  // Stored best first; a hand-edited file may not be, and the order is what ranks mean.
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.Score > b.Score; });
  // Cut only after sorting, so the lowest scores go. A list that is merely too long still counts
  // as clean.
  if (entries.size() > static_cast<std::size_t>(Leaderboard::Capacity))
    entries.resize(Leaderboard::Capacity);
  return entries;
}

}  // namespace

// An empty `clock` is replaced here, so SubmitScore can call the member without testing it.
Leaderboard::Leaderboard(Scene& scene, StoredSettings& store, Clock clock)
    : scene(scene), store(store), clock(clock ? std::move(clock) : Clock(SystemSeconds)) {
  scene.SetService<Leaderboard>(this);
}

Leaderboard::~Leaderboard() {
  // Withdraws only its own registration; a leaderboard registered later stays in place.
  if (scene.TryService<Leaderboard>() == this) scene.SetService<Leaderboard>(nullptr);
}

std::string Leaderboard::KeyFor(std::string_view board) {
  return "_leaderboard." + std::string(board);
}

int Leaderboard::SubmitScore(std::string_view board, int score) {
  assert(!board.empty() &&
         "Leaderboard::SubmitScore: name the board, e.g. Leaderboard::DistanceBoard");
  std::vector<LeaderboardEntry>& entries = Load(board);
  // After every equal score: the older one keeps the higher rank.
  const auto at = std::find_if(entries.begin(), entries.end(),
                               [score](const LeaderboardEntry& e) { return e.Score < score; });
  // With 900, 700, 700, 500 stored, a new 700 stops at the 500, index 3, and ranks 4. Taken before
  // the insert, which invalidates `at`.
  const auto rank = static_cast<int>(at - entries.begin()) + 1;
  // Sent before the local cut-off, so a score that misses the device's list still reaches the
  // server.
  SubmitOnline(board, score);
  // A full board with nothing lower gives rank 21, which is reported as 0 without a save.
  if (rank > Capacity) return 0;
  entries.insert(at, LeaderboardEntry{score, clock()});
  if (entries.size() > static_cast<std::size_t>(Capacity)) entries.resize(Capacity);
  Save(board, entries);
  return rank;
}

void Leaderboard::SubmitOnline(std::string_view board, int score) {
  BackendClient* client = scene.TryService<BackendClient>();
  if (!client || !client->IsSignedIn()) return;
  // The callbacks capture this owned copy, so they do not depend on the caller's view staying
  // alive.
  const std::string name(board);
  client->SubmitScore(
      name, score,
      [name](int rank) {
        Debug::Log("Leaderboard \"" + name + "\": online rank " + std::to_string(rank));
      },
      [name](const BackendError& error) {
        Debug::Log("Leaderboard \"" + name + "\": not sent online: " + error.GenerateErrorReport());
      });
}

std::optional<int> Leaderboard::Best(std::string_view board) {
  const std::vector<LeaderboardEntry>& entries = Load(board);
  if (entries.empty()) return std::nullopt;
  return entries.front().Score;
}

std::vector<LeaderboardEntry> Leaderboard::Entries(std::string_view board, int count) {
  const std::vector<LeaderboardEntry>& entries = Load(board);
  // A negative count gives an empty list, and 50 on a board of 3 gives 3.
  const auto n = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(entries.size())));
  return {entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n)};
}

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
        // Copied before any Save can overwrite the key with just the readable entries.
        store.KeepCopy(key + ".unreadable", text);
      }
      break;
    }
    case StoredSettings::EStatus::UNREADABLE:
      Debug::LogError("Leaderboard \"" + std::string(board) +
                      "\": the stored board cannot be read; scores of this run are kept in memory "
                      "and the stored board is left as it is");
      // The empty list is still cached below, so the store is not asked again, and Save returns
      // early for this name.
      unreadableBoards.emplace(board);
      break;
    case StoredSettings::EStatus::ABSENT:
      break;
  }
  // Map nodes do not move, so this reference stays valid when other boards are loaded later.
  return boards.emplace(std::string(board), std::move(entries)).first->second;
}

void Leaderboard::Save(std::string_view board, const std::vector<LeaderboardEntry>& entries) {
  if (unreadableBoards.count(std::string(board))) return;
  Json document = Json::array();
  for (const LeaderboardEntry& e : entries)
    document.push_back({{"score", e.Score}, {"time", e.Time}});
  store.SetString(KeyFor(board), StoredJson::Dump(document));
}
