// Cost of the customisation screens in the real game:
// - the item pictures: flags and card backgrounds painted (CPU; on first use in the game), and the
//   faces, kits and footballs filmed by the picture studio, one per frame after start-up (with
//   LONGSHOT_BENCH_GL=1: the time those frames take beyond an ordinary frame);
// - a frame of the character menu while the camera flies between the clothing and face views,
//   headless (null renderer's planning) and with the GL renderer in a 540 x 960 window
//   (LONGSHOT_BENCH_GL=1 under xvfb-run), swap included, never paced;
// - the shirt lettering: the back name and back number drawn at their pictures' sizes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/bench_game.h"
#include "content/catalogue_loader.h"
#include "content/item_pictures.h"
#include "customisation/character_menu_ui_controller.h"
#include "customisation/shirt_lettering.h"
#include "game/game_controller.h"
#include "kick/camera_controller.h"
#include "platform/camera_timeline.h"
#include "tests/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using Code::Game::Camera::CameraController;
using Code::Game::Camera::ECameraType;

bool UseGl() {
  const char* flag = std::getenv("LONGSHOT_BENCH_GL");
  return flag && std::string(flag) == "1";
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_PaintFlags(benchmark::State& state) {
  const CatalogueLists catalogue = LoadCatalogue(ContentDirectory() / "catalogue.json");
  for (auto _ : state)
    for (const auto& country : catalogue.Countries)
      benchmark::DoNotOptimize(item_pictures::PaintFlag(country->Look)->Pixels().data());
  state.counters["pictures"] = static_cast<double>(catalogue.Countries.size());
}

void BM_PaintCardBackgrounds(benchmark::State& state) {
  const CatalogueLists catalogue = LoadCatalogue(ContentDirectory() / "catalogue.json");
  for (auto _ : state)
    for (const auto& background : catalogue.PlayercardBackgrounds)
      benchmark::DoNotOptimize(
          item_pictures::PaintCardBackground(background->Look)->Pixels().data());
  state.counters["pictures"] = static_cast<double>(catalogue.PlayercardBackgrounds.size());
}

/// The first frames after start-up with the picture studio filming, against the same frames of
/// a game whose studio was switched off before it took a shot (start-up's own first-frame work,
/// uploads and glyphs, is in both).
void BM_FilmItemPictures_GL(benchmark::State& state) {
  if (!UseGl()) return state.SkipWithError("set LONGSHOT_BENCH_GL=1 and run under xvfb-run");
  const auto firstFrames = [](bool film, int frames, int* shots) {
    BenchGame game({.Gl = true});
    if (!game.Ready()) return -1.0;
    auto* studio = game.GetScene().FindObjectOfType<item_pictures::ItemPictureStudio>();
    if (!studio) return -1.0;
    if (!film) studio->gameObject().SetActive(false);
    const Clock::time_point start = Clock::now();
    game.Frames(frames);
    if (shots) *shots = studio->Taken();
    return Milliseconds(Clock::now() - start);
  };
  for (auto _ : state) {
    int shots = 0;
    const int frames = 40;
    const double filming = firstFrames(true, frames, &shots);
    const double plain = firstFrames(false, frames, nullptr);
    if (filming < 0 || plain < 0) return state.SkipWithError("no window: run under xvfb-run");
    state.counters["shots"] = shots;
    state.counters["first_frames_ms"] = filming;
    state.counters["extra_ms"] = filming - plain;
  }
}

/// Character-menu frames with the camera always in flight between the clothing and face views.
void CharacterMenuFlyingFrame(benchmark::State& state, bool gl) {
  BenchGame game({.Gl = gl});
  if (!game.Ready()) return state.SkipWithError("no window: run under xvfb-run");
  game.Frames(30);
  game.Click("clothing");
  game.Frames(150);  // the menu is open and the carousel up
  CameraController& rig = CameraController::Instance();
  const auto flying = [&] {
    for (CameraTimeline* t : {rig.clothingToFaceTimeline, rig.faceToClothingTimeline})
      if (t && t->IsPlaying()) return true;
    return false;
  };
  long flights = 0;
  for (auto _ : state) {
    if (!flying()) {
      state.PauseTiming();
      game.Click(rig.CurrentActiveCamera == ECameraType::FACE ? "clothingMenu" : "faceMenu");
      ++flights;
      state.ResumeTiming();
    }
    game.Frame();
  }
  state.counters["flights"] = static_cast<double>(flights);
  state.counters["draw_calls"] = game.Drawer().DrawCalls();
}

void BM_CharacterMenuFlyingFrame_Headless(benchmark::State& state) {
  CharacterMenuFlyingFrame(state, false);
}
void BM_CharacterMenuFlyingFrame_GL(benchmark::State& state) {
  if (!UseGl()) return state.SkipWithError("set LONGSHOT_BENCH_GL=1 and run under xvfb-run");
  CharacterMenuFlyingFrame(state, true);
}

void BM_ShirtLettering(benchmark::State& state) {
  ShirtLettering name, number;  // the two patches' sizes (content/game_scene.cpp)
  name.Picture = std::make_shared<Texture>(384, 96, Color::Clear());
  number.Picture = std::make_shared<Texture>(256, 192, Color::Clear());
  int round = 0;
  for (auto _ : state) {
    // A different text each time: the lettering skips a text it already shows.
    name.SetText(round % 2 ? "Robin" : "Robyn");
    number.SetText(round % 2 ? "10" : "11");
    ++round;
    benchmark::DoNotOptimize(number.Picture->Pixels().data());
  }
}

BENCHMARK(BM_ShirtLettering)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFlags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintCardBackgrounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilmItemPictures_GL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CharacterMenuFlyingFrame_Headless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CharacterMenuFlyingFrame_GL)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
