// Checks the game server's distance bounds (content/progress_bounds.json) against the tuning:
// whole PERFECT shots simulated headless at each listed power level with the bounce level at its
// top, on a few seeds, and the farthest one set beside the bound at that level. Prints figures and
// a warning line for every level where a simulated shot passes its bound (then the table needs
// raising: the server would refuse a fair score). Asserts nothing.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "game/game_controller.h"
#include "kick/arrow_controller.h"
#include "kick/ball.h"
#include "kick/timed_tap_controller.h"
#include "platform/json.h"
#include "platform/numbers.h"
#include "server/progress_bounds.h"
#include "tests/test_support.h"

namespace {

struct Shot {
  float Distance;
  double Seconds;  // from the tap to rest
};

Shot PerfectShot(int power, int bounce, unsigned long long seed) {
  using namespace Code::Game;
  Random::Seed(seed);
  TempDir dir;
  GameSceneFixture game(dir.Path());
  game.RunFrames(10);
  PlayerData& profile = *game.refs.Model->PlayerData;
  profile.Statistics.PowerLevel = power;
  profile.Statistics.BounceLevel = bounce;
  while (std::abs(TimedTap::ArrowController::SweepX(game.scene->Time().Time)) > 0.01f)
    game.RunFrames(1);
  const double start = game.scene->Time().Time;
  TimedTap::TimedTapController::Instance().PerformTap();
  const Parabola::Ball& ball = Parabola::Ball::Instance();
  while (!ball.grounded && game.scene->Time().Time - start < 600) game.RunFrames(1);
  return {ball.transform().Position().z, game.scene->Time().Time - start};
}

/// Minutes a new account needs under the bounds to reach the top bought level in both upgrades,
/// buying the cheaper one whenever it can.
double MinutesToTheTop(const Server::ProgressBounds& bounds) {
  const int top = bounds.HighestLevel() - 1;
  double coins = bounds.StartCoins(), seconds = 0;
  int power = 1, bounce = 1;
  while (power < top || bounce < top) {
    const bool powerNext =
        power < top && (bounce >= top || bounds.UpgradePrice(power) <= bounds.UpgradePrice(bounce));
    const std::int64_t price = bounds.UpgradePrice(powerNext ? power : bounce);
    if (coins >= static_cast<double>(price)) {
      coins -= static_cast<double>(price);
      ++(powerNext ? power : bounce);
    } else {
      coins += bounds.PayPerSecond(power);
      seconds += 1;
    }
  }
  return seconds / 60;
}

}  // namespace

int main() {
  Debug::SetEcho(false);
  Server::ProgressBounds bounds;
  std::string error;
  if (!bounds.Load(ContentDirectory() / Server::ProgressBounds::FileName, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%-6s %12s %12s %8s %12s\n", "power", "farthest", "bound", "margin", "quickest s");
  int low = 0;
  for (int power : {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99, 100}) {
    float farthest = 0;
    double quickest = 1e9;
    for (unsigned long long seed : {1ull, 2ull, 3ull}) {
      const Shot shot = PerfectShot(power, 100, seed);
      farthest = std::max(farthest, shot.Distance);
      quickest = std::min(quickest, shot.Seconds);
    }
    const double bound = bounds.MaxDistance(power);
    std::printf("%-6d %12.1f %12.1f %7.2fx %12.1f\n", power, farthest, bound, bound / farthest,
                quickest);
    if (farthest > bound) {
      std::printf("warning: at power %d a shot reaches %.1f, past the bound %.1f\n", power,
                  farthest, bound);
      ++low;
    }
    if (quickest < bounds.ShortestShotSeconds()) {
      std::printf("warning: at power %d a shot ends after %.1f s, before the shortest shot %.1f\n",
                  power, quickest, bounds.ShortestShotSeconds());
      ++low;
    }
  }
  std::printf(
      "a new account may reach level %d in both upgrades after %.1f minutes at the "
      "earliest\n",
      bounds.HighestLevel() - 1, MinutesToTheTop(bounds));
  return low ? 1 : 0;
}
