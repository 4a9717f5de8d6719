// Planning cost against the road's length: one frame's plan (cameras, culling, sorting, the
// interface's batches) for a road of 1, 5, 10 and 20 segments of 500 m with their dunes, goals and
// decoration, the camera at the road's start as in the main menu. The walk should stay flat as the
// road grows: far segments are culled, and culling one must cost next to nothing. Prints
// microseconds per plan with what was drawn and culled; needs no display.
#include <benchmark/benchmark.h>

#include "content/world_visuals.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace {

void BuildRoad(Scene& scene, int segments) {
  const WorldMaterials materials = MakeWorldMaterials();
  for (int k = 0; k < segments; ++k) {
    SegmentVisualDef def;
    def.Length = 500;
    def.Seed = 11 + static_cast<std::uint32_t>(k);
    for (int d = 0; d < 6; ++d) {
      DunePlacement dune;
      dune.X = static_cast<float>(d % 3 - 1) * 7.0f;
      dune.Z = 40.0f + static_cast<float>(d) * 75.0f;
      def.Dunes.push_back(dune);
    }
    for (int g = 0; g < 3; ++g) {
      GoalPlacement goal;
      goal.X = static_cast<float>(g - 1) * 8.0f;
      goal.Z = 110.0f + static_cast<float>(g) * 140.0f;
      def.Goals.push_back(goal);
    }
    GameObject& segment = BuildSegmentVisuals(scene, def, materials);
    segment.transform().SetPosition({0, 0, -20.0f + 500.0f * static_cast<float>(k)});
  }
  GameObject& eye = scene.CreateObject("Main Camera");
  eye.SetTag("MainCamera");
  eye.transform().SetPosition({0.0f, 3.2f, -6.5f});
  eye.transform().SetRotation(Quaternion::Euler(14, 0, 0));
  Camera& camera = eye.AddComponent<Camera>();
  camera.FieldOfView = 55;
  camera.Aspect = 540.0f / 960;
}

void BM_PlanFrameAgainstRoadLength(benchmark::State& state) {
  Scene scene;
  BuildRoad(scene, static_cast<int>(state.range(0)));
  scene.RunFrame(1.0f / 60);  // creation and start steps
  RenderSettings settings;
  FramePlan plan;
  PlanFrame(scene, settings, 540, 960, nullptr, plan);  // the scratch lists reach their size
  for (auto _ : state) {
    PlanFrame(scene, settings, 540, 960, nullptr, plan);
    benchmark::DoNotOptimize(plan.Passes.data());
  }
  int drawn = 0, culled = 0;
  for (const CameraPass& pass : plan.Passes) {
    drawn += static_cast<int>(pass.Opaque.size() + pass.Transparent.size());
    culled += pass.Culled;
  }
  state.counters["renderers"] = static_cast<double>(scene.MeshRenderers().size());
  state.counters["drawn"] = drawn;
  state.counters["culled"] = culled;
}
BENCHMARK(BM_PlanFrameAgainstRoadLength)
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
