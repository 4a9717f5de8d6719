// The weeks of the weekly boards: a week runs from Monday 00:00 UTC to the next Monday 00:00 UTC
// and is named by its ISO 8601 week ("2027-W01": the week that holds the year's first Thursday).
// Each week's board is a board of its own, named "<board>:<week>" ("distance:2027-W01").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

inline constexpr std::int64_t WeekSeconds = 7 * 24 * 3600;
/// A week's board is kept (and read) for this many weeks after the week ended, then removed.
inline constexpr int WeeksKept = 12;

struct BoardWeek {
  std::string Id;             // "2027-W01"
  std::int64_t StartsAt = 0;  // Monday 00:00 UTC, seconds since 1970 UTC
  std::int64_t EndsAt = 0;    // the next Monday 00:00 UTC
};

/// The week that holds `seconds` (since 1970 UTC).
BoardWeek WeekOf(std::int64_t seconds);
/// The week named `id` ("2026-W53"); none for text that names no week (a week 53 in a year of 52
/// included).
std::optional<BoardWeek> WeekNamed(std::string_view id);
/// The weekly board of `board` for `week`: "<board>:<week id>".
std::string WeeklyBoard(std::string_view board, const BoardWeek& week);

}  // namespace Server
