#include "server/board_week.h"

#include <cstdio>

namespace Server {
namespace {

constexpr std::int64_t Day = 24 * 3600;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && a < 0); }

/// Days since 1970-01-01 of a civil date (the proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = FloorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

/// The year a day (since 1970-01-01) falls in.
std::int64_t YearOf(std::int64_t days) {
  days += 719468;
  const std::int64_t era = FloorDiv(days, 146097);
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 = March
  return yearOfEra + era * 400 + (monthIndex >= 10);
}

/// The Monday on or before a day; 1970-01-01 was a Thursday.
std::int64_t MondayOf(std::int64_t days) { return days - (((days + 3) % 7) + 7) % 7; }

BoardWeek WeekStartingOn(std::int64_t monday) {
  // The ISO year is the Thursday's; the week counts from that year's first Thursday.
  const std::int64_t thursday = monday + 3;
  const std::int64_t year = YearOf(thursday);
  const std::int64_t week = (thursday - DaysFromCivil(year, 1, 1)) / 7 + 1;
  char id[48];
  std::snprintf(id, sizeof id, "%04lld-W%02lld", static_cast<long long>(year),
                static_cast<long long>(week));
  return BoardWeek{id, monday * Day, (monday + 7) * Day};
}

}  // namespace

BoardWeek WeekOf(std::int64_t seconds) { return WeekStartingOn(MondayOf(FloorDiv(seconds, Day))); }

std::optional<BoardWeek> WeekNamed(std::string_view id) {
  int year = 0, week = 0;
  char extra = 0;
  if (id.size() != 8 || id[4] != '-' || id[5] != 'W') return std::nullopt;
  const std::string text(id);
  if (std::sscanf(text.c_str(), "%4d-W%2d%c", &year, &week, &extra) != 2) return std::nullopt;
  for (const std::size_t digit : {0u, 1u, 2u, 3u, 6u, 7u})
    if (id[digit] < '0' || id[digit] > '9') return std::nullopt;
  if (week < 1 || week > 53) return std::nullopt;
  // Week 1 holds January 4th.
  const std::int64_t monday = MondayOf(DaysFromCivil(year, 1, 4)) + 7 * (week - 1);
  BoardWeek named = WeekStartingOn(monday);
  if (named.Id != text) return std::nullopt;  // a week 53 the year does not have
  return named;
}

std::string WeeklyBoard(std::string_view board, const BoardWeek& week) {
  return std::string(board) + ":" + week.Id;
}

}  // namespace Server
