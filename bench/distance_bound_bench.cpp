// Checks the game server's distance bounds (content/distance_bounds.json) against the tuning:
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
#include "server/distance_bounds.h"
#include "tests/test_support.h"

namespace {

float PerfectShot(int power, int bounce, unsigned long long seed) {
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
  return ball.transform().Position().z;
}

}  // namespace

int main() {
  Debug::SetEcho(false);
  Server::DistanceBounds bounds;
  std::string error;
  if (!bounds.Load(ContentDirectory() / Server::DistanceBounds::FileName, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%-6s %12s %12s %8s\n", "power", "farthest", "bound", "margin");
  int low = 0;
  for (int power : {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99, 100}) {
    float farthest = 0;
    for (unsigned long long seed : {1ull, 2ull, 3ull})
      farthest = std::max(farthest, PerfectShot(power, 100, seed));
    const double bound = bounds.MaxDistance(power);
    std::printf("%-6d %12.1f %12.1f %7.2fx\n", power, farthest, bound, bound / farthest);
    if (farthest > bound) {
      std::printf("warning: at power %d a shot reaches %.1f, past the bound %.1f\n", power,
                  farthest, bound);
      ++low;
    }
  }
  return low ? 1 : 0;
}
