// Fuzz target: a stored leaderboard. It must load, rank a new score and store a board that reads
// back best first, at most Capacity long, with the new score where it ranked.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/leaderboard.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (Debug::SetEcho(false), true);
  (void)quiet;
  static Scene scene;
  StoredSettings store{std::filesystem::path()};  // memory only: no disk per input
  const std::string key = Leaderboard::KeyFor(Leaderboard::DistanceBoard);
  store.SetString(key, std::string(reinterpret_cast<const char*>(data), size));
  int rank = 0;
  {
    Leaderboard board(scene, store, [] { return std::int64_t{7}; });
    board.Entries(Leaderboard::DistanceBoard);
    rank = board.SubmitScore(Leaderboard::DistanceBoard, 1000);
  }
  Leaderboard reopened(scene, store);
  const auto entries = reopened.Entries(Leaderboard::DistanceBoard);
  if (entries.size() > static_cast<std::size_t>(Leaderboard::Capacity)) std::abort();
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i - 1].Score < entries[i].Score) std::abort();
  if (rank > 0 && entries[static_cast<std::size_t>(rank - 1)].Score != 1000) std::abort();
  return 0;
}
