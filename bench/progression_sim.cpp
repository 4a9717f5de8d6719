// Progression simulator for designers: plays a new profile in the headless game at full speed with
// a chosen skill (a mix of tap timings), collects every shot and buys upgrades as a player would
// (the cheaper of power and bounce whenever it is affordable), and prints per power level the
// shots played, coins per shot, distance per shot and the play time to reach it, as a table and as
// a PNG plot (minutes to reach each level, and minutes spent at it, against the level).
//
//   progression_sim [--to-level N] [--skill P,W,O,B] [--seed N] [--dt S] [--max-shots N]
//                   [--plot FILE.png] [--trace FILE.jsonl]
//
// --skill weighs PERFECT, WELLDONE, OKAY and BAD taps (default 3,4,2,1). Play time is game time:
// menus, the kick sequence, the flight and the game-over screen, as a player would sit through.
// --trace writes the seven statistics the game uploads at each save after a shot or an upgrade,
// with the play time, one JSON object a line ({"seconds", "statistics": {name: value}}): what the
// game server sees of an ordinary player, for checking its progress rules.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/game_model.h"
#include "kick/arrow_controller.h"
#include "kick/ball.h"
#include "kick/timed_tap_controller.h"
#include "platform/capture.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/option_parser.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "screens/upgrade_button.h"
#include "tests/test_support.h"

namespace {

using Code::Game::GameModel;
using Code::Game::TimedTap::ETapTiming;

struct Options {
  int ToLevel = 99;
  double Skill[4] = {3, 4, 2, 1};  // PERFECT, WELLDONE, OKAY, BAD
  unsigned Seed = 1;
  float Dt = 1.0f / 60.0f;
  int MaxShots = 100000;
  std::filesystem::path Plot;
  std::filesystem::path Trace;
};

/// What the player did at one power level.
struct Level {
  int Number = 0;
  int Shots = 0;
  double Coins = 0, Distance = 0;
  double ReachedAfterSeconds = 0;  // play time when this level was reached
};

class Player {
 public:
  explicit Player(const Options& options)
      : options(options), settings(dir.Path()), device(settings), random(options.Seed) {
    input.SetScreenSize(1080, 1920);
    GameWorldOptions world;
    world.ContentDirectory = ContentDirectory();
    game = std::make_unique<GameWorld>(settings, device, input, world);
  }

  /// Picks the first coach as a new player must.
  bool PickCoach() {
    if (!Until([&] { return Receives("Kelvaro"); }, 20)) return false;
    Click("Kelvaro");
    Run(0.3f);
    if (!Until([&] { return Receives("acceptButton"); }, 5)) return false;
    Click("acceptButton");
    return true;
  }

  /// Plays one shot from the main menu to the collection; false when the game got stuck.
  bool PlayShot(double& coins, double& distance) {
    if (!Until([&] { return Receives("perfectTapBtn"); }, 30)) return false;
    const ETapTiming wanted = PickTiming();
    Until([&] { return TimingUnderArrow() == wanted; }, 6);  // a zone may be too narrow to catch
    const int before = Model().PlayerData->Inventory.SoftCurrency;
    Click("perfectTapBtn");
    Code::Game::Parabola::Ball& ball = Code::Game::Parabola::Ball::Instance();
    if (!Until([&] { return ball.grounded; }, 120)) return false;
    distance = ball.transform().Position().z;
    if (!Until([&] { return Receives("retry"); }, 30)) return false;
    Click("retry");
    Run(0.2f);
    coins = Model().PlayerData->Inventory.SoftCurrency - before;
    if (OnSave) OnSave();
    return true;
  }

  /// The statistics as the game uploads them, at this moment of play.
  Json Statistics() {
    const auto& s = Model().PlayerData->Statistics;
    return Json{{"seconds", seconds},
                {"statistics",
                 {{"top_distance", s.TopDistance},
                  {"top_height", s.TopHeight},
                  {"top_speed", s.TopSpeed},
                  {"top_accuracy", s.Accuracy},
                  {"level_power", s.PowerLevel},
                  {"level_bounce", s.BounceLevel},
                  {"level_player", s.Level}}}};
  }

  /// Called at each save: after a shot's reward and after each upgrade.
  std::function<void()> OnSave;

  /// Buys the cheaper upgrade while one is affordable, as a player tapping the cards would.
  void BuyUpgrades() {
    if (!Until([&] { return Receives("buyPower"); }, 10)) return;
    for (int bought = 0; bought < 200; ++bought) {
      auto* power = dynamic_cast<Code::Game::UI::UpgradeButton*>(Find("buyPower"));
      auto* bounce = dynamic_cast<Code::Game::UI::UpgradeButton*>(Find("buyBounce"));
      const Decimal coins(Model().PlayerData->Inventory.SoftCurrency);
      const auto affordable = [&](Code::Game::UI::UpgradeButton* b) {
        return b && b->Interactable && Receives(b) && coins >= b->CostForNextUpgrade();
      };
      Code::Game::UI::UpgradeButton* pick = nullptr;
      if (affordable(power)) pick = power;
      if (affordable(bounce) &&
          (!pick || bounce->CostForNextUpgrade() < pick->CostForNextUpgrade()))
        pick = bounce;
      if (!pick || !pick->Click()) return;
      Run(0.1f);
      if (OnSave) OnSave();
    }
  }

  int PowerLevel() { return Model().PlayerData->Statistics.PowerLevel; }
  double PlaySeconds() const { return seconds; }

 private:
  GameModel& Model() { return *game->Refs().Model; }
  Button* Find(const char* name) { return game->UI().FindButton(name); }
  bool Receives(Button* button) { return button && game->UI().CanReceivePointer(*button); }
  bool Receives(const char* name) { return Receives(Find(name)); }
  void Click(const char* name) {
    if (Button* button = Find(name); Receives(button)) button->Click();
  }
  void Run(float forSeconds) {
    for (float t = 0; t < forSeconds; t += options.Dt) Frame();
  }
  void Frame() {
    game->GetScene().RunFrame(options.Dt);
    seconds += options.Dt;
  }
  template <typename Condition>
  bool Until(Condition done, float limitSeconds) {
    for (float t = 0; t < limitSeconds; t += options.Dt) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  ETapTiming PickTiming() {
    std::discrete_distribution<int> mix(std::begin(options.Skill), std::end(options.Skill));
    return static_cast<ETapTiming>(mix(random));
  }
  ETapTiming TimingUnderArrow() {
    auto& tap = Code::Game::TimedTap::TimedTapController::Instance();
    if (!tap.arrow) return ETapTiming::BAD;
    const auto color = tap.arrow->CurrentOverlappingColor();
    for (const auto& model : tap.timedTapModels)
      if (model.Color == color) return model.Timing;
    return ETapTiming::BAD;
  }

  Options options;
  TempDir dir;
  StoredSettings settings;
  Device device;
  Input input;
  std::unique_ptr<GameWorld> game;
  std::mt19937 random;
  double seconds = 0;
};

/// Minutes to reach each level (top panel) and minutes spent at each level (bottom panel, bars),
/// with a grid line every ten levels.
bool Plot(const std::vector<Level>& levels, double totalSeconds,
          const std::filesystem::path& path) {
  constexpr int W = 800, H = 600, Margin = 30, PanelH = (H - 3 * Margin) / 2;
  Picture picture;
  picture.Width = W;
  picture.Height = H;
  picture.Rgb.assign(static_cast<std::size_t>(W) * H * 3, 255);
  const auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    std::uint8_t* p = &picture.Rgb[(static_cast<std::size_t>(y) * W + x) * 3];
    p[0] = r, p[1] = g, p[2] = b;
  };
  const int maxLevel = levels.empty() ? 1 : std::max(levels.back().Number, 2);
  const auto xOf = [&](double level) {
    return Margin + static_cast<int>((level - 1) / (maxLevel - 1) * (W - 2 * Margin));
  };
  double maxAtLevel = 1;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const double end = i + 1 < levels.size() ? levels[i + 1].ReachedAfterSeconds : totalSeconds;
    maxAtLevel = std::max(maxAtLevel, end - levels[i].ReachedAfterSeconds);
  }
  for (int panel = 0; panel < 2; ++panel) {
    const int y0 = Margin + panel * (PanelH + Margin);  // bottom of the panel (rows go up)
    for (int level = 1; level <= maxLevel; level += 1)
      if (level % 10 == 0 || level == 1)
        for (int y = y0; y < y0 + PanelH; ++y) put(xOf(level), y, 215, 215, 215);
    for (int x = Margin; x < W - Margin; ++x) put(x, y0, 0, 0, 0);
    for (int y = y0; y < y0 + PanelH; ++y) put(Margin, y, 0, 0, 0);
  }
  // Bottom panel: minutes at each level.
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const double end = i + 1 < levels.size() ? levels[i + 1].ReachedAfterSeconds : totalSeconds;
    const int h = static_cast<int>((end - levels[i].ReachedAfterSeconds) / maxAtLevel * PanelH);
    const int x0 = xOf(levels[i].Number), x1 = std::max(x0 + 1, xOf(levels[i].Number + 1) - 1);
    for (int x = x0; x < x1; ++x)
      for (int y = Margin; y < Margin + h; ++y) put(x, y, 230, 120, 40);
  }
  // Top panel: minutes to reach each level.
  const int top0 = 2 * Margin + PanelH;
  const double maxSeconds = std::max(totalSeconds, 1.0);
  for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
    const int xa = xOf(levels[i].Number), xb = xOf(levels[i + 1].Number);
    const double ya = levels[i].ReachedAfterSeconds / maxSeconds * PanelH;
    const double yb = levels[i + 1].ReachedAfterSeconds / maxSeconds * PanelH;
    for (int x = xa; x <= xb; ++x) {
      const double t = xb > xa ? static_cast<double>(x - xa) / (xb - xa) : 0;
      const int y = top0 + static_cast<int>(ya + (yb - ya) * t);
      for (int d = -1; d <= 1; ++d) put(x, y + d, 40, 90, 200);
    }
  }
  std::string error;
  if (!WritePng(picture, path, &error)) {
    std::fprintf(stderr, "plot not written: %s\n", error.c_str());
    return false;
  }
  return true;
}

/// "P,W,O,B": four weights from 0 up, not all 0.
auto SkillInto(double (&skill)[4]) {
  return [&skill](const std::string& text) {
    double values[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
      const std::size_t comma = i < 3 ? text.find(',', start) : text.size();
      if (comma == std::string::npos) return false;
      const std::optional<double> value =
          ParseDecimalIn(std::string_view(text).substr(start, comma - start), 0, 1e9);
      if (!value) return false;
      values[i] = *value;
      start = comma + 1;
    }
    if (values[0] + values[1] + values[2] + values[3] <= 0) return false;
    std::copy(std::begin(values), std::end(values), skill);
    return true;
  };
}

std::vector<CommandOption> SimulatorOptions(Options& options) {
  // Above this a frame would count less time than asked (the scene's longest step).
  const double maxDt = FrameTime{}.MaximumDeltaTime;
  return {
      {"--to-level", "N", "play until this power level, 2 to 99 (default 99)",
       "a whole number from 2 to 99", StoreInto(options.ToLevel, WholeNumberIn(2, 99))},
      {"--skill", "P,W,O,B", "weights of PERFECT, WELLDONE, OKAY and BAD taps (default 3,4,2,1)",
       "four weights from 0 up, not all 0, like 3,4,2,1", SkillInto(options.Skill)},
      {"--seed", "N", "seed of the taps' random mix (default 1)", "a whole number from 0 to 2^32-1",
       StoreInto(options.Seed, WholeNumberIn(0, 4294967295.0))},
      {"--dt", "S", "frame time in seconds, above 0.001 up to 0.1 (default 1/60)",
       "a number of seconds above 0.001 up to 0.1",
       StoreInto(options.Dt, DecimalIn(std::nextafter(0.001, 1.0), maxDt))},
      {"--max-shots", "N", "stop after this many shots (default 100000)", "a whole number >= 1",
       StoreInto(options.MaxShots, WholeNumberIn(1, 1e9))},
      {"--plot", "FILE.png", "write the plot there", "a file name",
       StoreInto(options.Plot, NonEmptyText())},
      {"--trace", "FILE.jsonl",
       "write the statistics of each save (after a shot or an\n"
       "upgrade) with the play time, one JSON object a line",
       "a file name", StoreInto(options.Trace, NonEmptyText())},
  };
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ReadCommandOptions(std::vector<std::string>(argv + 1, argv + argc),
                          SimulatorOptions(options), error)) {
    Options unused;
    std::fprintf(stderr, "progression_sim: %s\nusage: progression_sim [options]\n%s", error.c_str(),
                 CommandOptionsUsage(SimulatorOptions(unused)).c_str());
    return 2;
  }

  Debug::SetEcho(false);
  Player player(options);
  std::ofstream trace;
  if (!options.Trace.empty()) {
    trace.open(options.Trace);
    if (!trace) {
      std::fprintf(stderr, "cannot write %s\n", options.Trace.string().c_str());
      return 1;
    }
    player.OnSave = [&] { trace << player.Statistics().dump() << "\n"; };
  }
  if (!player.PickCoach()) {
    std::fprintf(stderr, "the first-coach popup did not let a coach be picked\n");
    return 1;
  }
  std::vector<Level> levels;
  levels.push_back({player.PowerLevel(), 0, 0, 0, player.PlaySeconds()});
  int shots = 0;
  while (player.PowerLevel() < options.ToLevel && shots < options.MaxShots) {
    double coins = 0, distance = 0;
    if (!player.PlayShot(coins, distance)) {
      std::fprintf(stderr, "shot %d did not finish\n", shots + 1);
      return 1;
    }
    ++shots;
    Level& at = levels.back();
    ++at.Shots;
    at.Coins += coins;
    at.Distance += distance;
    player.BuyUpgrades();
    while (player.PowerLevel() > levels.back().Number)
      levels.push_back({levels.back().Number + 1, 0, 0, 0, player.PlaySeconds()});
  }

  std::printf("# skill PERFECT,WELLDONE,OKAY,BAD = %g,%g,%g,%g; seed %u\n", options.Skill[0],
              options.Skill[1], options.Skill[2], options.Skill[3], options.Seed);
  std::printf("%5s %6s %14s %11s %13s\n", "level", "shots", "coins_per_shot", "distance_m",
              "reached_min");
  for (const Level& level : levels) {
    const double n = std::max(level.Shots, 1);
    std::printf("%5d %6d %14.0f %11.1f %13.2f\n", level.Number, level.Shots, level.Coins / n,
                level.Distance / n, level.ReachedAfterSeconds / 60.0);
  }
  std::printf("# %d shots, %.1f minutes of play\n", shots, player.PlaySeconds() / 60.0);
  if (!options.Plot.empty() && !Plot(levels, player.PlaySeconds(), options.Plot)) return 1;
  return 0;
}
