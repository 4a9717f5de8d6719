// Physics benchmarks: the cost of one fixed step (0.02 s) for a ball on a ground box, and for a
// ball bouncing down a road of ground plus a dozen triangle-mesh dunes and three goal triggers;
// the same with a road grown to 480 dunes; the cost of the game's overlap-sphere query (radius 80)
// over that road; and the heap allocations of a steady step (the budget is none). Prints figures;
// asserts nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/physics.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every heap allocation of the process, so a benchmark can report those made by its loop.
// (The replaced pair hands memory to and from malloc; g++ cannot see that they match.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr float Step = 0.02f;

/// A dune: a concave strip of triangles, a smooth hump 2 units high across a 20-unit road.
std::vector<Vector3> DuneVertices() {
  std::vector<Vector3> v;
  for (int i = 0; i <= 8; ++i) {
    const float z = -4 + i;
    const float y = 2.0f * (1 - (z / 4) * (z / 4));
    v.push_back({-10, y, z});
    v.push_back({10, y, z});
  }
  return v;
}

std::vector<std::uint32_t> DuneIndices() {
  std::vector<std::uint32_t> i;
  for (std::uint32_t s = 0; s < 8; ++s) {
    const std::uint32_t a = 2 * s;
    i.insert(i.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }
  return i;
}

struct Road {
  Scene scene;
  PhysicsWorld physics{scene};
  GameObject* ball = nullptr;
  Rigidbody* body = nullptr;

  explicit Road(int dunes) {
    GameObject& ground = scene.CreateObject("ground");
    ground.SetLayer(scene.DefineLayer("Ground"));
    ground.transform().SetPosition({0, -0.5f, 300});
    ground.AddComponent<BoxCollider>(Vector3{40, 1, 700});  // dunes on its middle half
    const int duneLayer = scene.DefineLayer("BounceDune");
    for (int d = 0; d < dunes; ++d) {
      GameObject& dune = scene.CreateObject("dune");
      dune.SetLayer(duneLayer);
      dune.transform().SetPosition({0, 0, 30.0f + d * 40});
      dune.AddComponent<MeshCollider>(DuneVertices(), DuneIndices());
    }
    if (dunes > 0) {
      const int goalLayer = scene.DefineLayer("Goal");
      for (int g = 0; g < 3; ++g) {
        GameObject& goal = scene.CreateObject("goal");
        goal.SetLayer(goalLayer);
        goal.transform().SetPosition({0, 1.5f, 100.0f + g * 150});
        goal.AddComponent<BoxCollider>(Vector3{6, 3, 1}).SetIsTrigger(true);
      }
    }
    ball = &scene.CreateObject("ball");
    body = &ball->AddComponent<Rigidbody>();
    body->SetMass(0.45f);
    ball->AddComponent<SphereCollider>(0.5f).SetMaterial({0.6f, 0.6f, ECombineMode::MAXIMUM});
    Launch();
  }

  /// Back to the start, kicked down the road: the ball is always moving while measured.
  void Launch() {
    ball->transform().SetPosition({0, 3, 0});
    body->SetVelocity({0.5f, 5, 14});
  }

  void StepOnce(int& count) {
    physics.RunStage(scene, Step);
    if (++count % 150 == 0) Launch();
  }
};

void BM_StepBallOnGround(benchmark::State& state) {
  Road road(0);
  int count = 0;
  for (int i = 0; i < 300; ++i) road.StepOnce(count);  // warm: pick-up done, pools filled
  for (auto _ : state) road.StepOnce(count);
}
BENCHMARK(BM_StepBallOnGround)->Unit(benchmark::kMicrosecond);

void BM_StepBallGroundDozenDunes(benchmark::State& state) {
  Road road(12);
  int count = 0;
  for (int i = 0; i < 300; ++i) road.StepOnce(count);
  for (auto _ : state) road.StepOnce(count);
}
BENCHMARK(BM_StepBallGroundDozenDunes)->Unit(benchmark::kMicrosecond);

/// A road grown long (40 segments of a dozen dunes): static colliders are polled for moves each
/// step, so this is what a long session costs.
void BM_StepBallLongRoad(benchmark::State& state) {
  Road road(480);
  int count = 0;
  for (int i = 0; i < 300; ++i) road.StepOnce(count);
  for (auto _ : state) road.StepOnce(count);
}
BENCHMARK(BM_StepBallLongRoad)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphereOverRoad(benchmark::State& state) {
  Road road(12);
  int count = 0;
  road.StepOnce(count);
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<Collider*> hits = road.physics.OverlapSphere({0, 0, 240}, 80);
    found = hits.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["colliders_found"] = static_cast<double>(found);
}
BENCHMARK(BM_OverlapSphereOverRoad)->Unit(benchmark::kMicrosecond);

/// Heap allocations of a steady step (the budget is none): a warm world with the ball rolling along
/// the ground, no contact beginning. A step that hands out reports lists their receivers on the
/// heap.
void BM_AllocationsPerSteadyStep(benchmark::State& state) {
  Road road(12);
  road.ball->transform().SetPosition({-15, 0.5f, 0});  // beside the dunes, on the ground
  road.body->SetVelocity({0, 0, 8});
  for (int i = 0; i < 100; ++i) road.physics.RunStage(road.scene, Step);
  const long before = allocations.load();
  long steps = 0;
  for (auto _ : state) {
    road.physics.RunStage(road.scene, Step);
    ++steps;
  }
  state.counters["allocations_per_step"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(steps);
  state.counters["ball_z"] = road.ball->transform().Position().z;
}
BENCHMARK(BM_AllocationsPerSteadyStep)->Iterations(2000);

/// The same over whole bouncing launches, reports included.
void BM_AllocationsPerBouncingStep(benchmark::State& state) {
  Road road(12);
  int count = 0;
  for (int i = 0; i < 300; ++i) road.StepOnce(count);
  const long before = allocations.load();
  long steps = 0;
  for (auto _ : state) {
    road.StepOnce(count);
    ++steps;
  }
  state.counters["allocations_per_step"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(steps);
}
BENCHMARK(BM_AllocationsPerBouncingStep)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
