// A distance board's page as the server gives one, for the board screen's tests and benchmark.
#pragma once

#include <cstdint>
#include <string>

#include "platform/leaderboard.h"

/// Fifty best rows, and the player's row at rank 1,234 with five above and below it; some names
/// take the most room a name can, some rows have no flag.
inline BoardPage SampleBoardPage(EBoardPeriod period, std::int64_t endsAt = 0) {
  BoardPage page;
  page.Period = period;
  page.EndsAt = endsAt;
  const auto row = [](int rank) {
    BoardRow r;
    r.Rank = rank;
    r.PlayerId = "p" + std::to_string(rank);
    r.Name = rank % 3 ? "Player " + std::to_string(rank) : "WWWWWWWWWWWW";
    r.Country = rank % 4 ? "SWE" : "";
    r.Score = 3550 - rank;
    return r;
  };
  for (int rank = 1; rank <= 50; ++rank) page.Top.push_back(row(rank));
  for (int rank = 1229; rank <= 1239; ++rank) page.Around.push_back(row(rank));
  page.Own = page.Around[5];
  return page;
}
