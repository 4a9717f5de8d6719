// What surviving a lost GL context costs (a browser takes a phone's WebGL context away when it is
// short of GPU memory or the game goes to the background). The game's world in an offscreen GLES
// context (Mesa's surfaceless EGL: no display needed) at 540 x 960: a steady frame, then the
// context lost and given back, timed as the restore itself and the frame after it (every program,
// mesh, texture and atlas page made again, the road's render-only meshes remade from their look,
// the item pictures filmed again over the next frames). And the memory: what the released
// render-only meshes would hold if their arrays were kept for a restore, against what is kept to
// remake them (their segments' looks), counted by the allocator. And the frame that first needs
// the mesh programs the game does not build at start (the fog switched off). Option: --restores N
// (default 5).
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/game_world.h"
#include "platform/device.h"
#include "platform/egl/egl_offscreen.h"
#include "platform/gl/gl_renderer.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/settings.h"
#include "tests/test_support.h"

// Every allocation through new is counted, so a change in what is held is measured, not guessed.
namespace {
std::atomic<long long> liveBytes{0};
}
void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  liveBytes += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int Width = 540, Height = 960;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

/// One frame, waited for until the GPU has drawn it (a read of one pixel), in milliseconds.
double TimedFrame(Scene& scene, GlRenderer& renderer) {
  const auto start = Clock::now();
  scene.RunFrame(1.0f / 60);
  std::vector<std::uint8_t> pixel;
  renderer.ReadPixels(0, 0, 1, 1, pixel);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int restores = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--restores") == 0) restores = std::max(1, std::atoi(argv[i + 1]));
  Debug::SetEcho(false);
  TempDir folder;
  StoredSettings settings(folder.Path());
  Device device(settings);
  Input input;
  EglOffscreen context;
  GlRenderer renderer;
  if (!context.Create(Width, Height) || !renderer.Create()) {
    std::printf("context restore: no offscreen GL context\n");
    return 1;
  }
  input.SetScreenSize(Width, Height);
  renderer.SetScreenSize(Width, Height);
  GameWorldOptions options;
  options.ContentDirectory = ContentDirectory();
  options.Aspect = static_cast<float>(Width) / Height;
  auto world = std::make_unique<GameWorld>(settings, device, input, options);
  Scene& scene = world->GetScene();
  renderer.SetUIDrawList(&world->UI().DrawList());
  scene.AddStage(EFrameStage::RENDER, renderer);
  scene.SetService<Renderer>(&renderer);
  for (int i = 0; i < 90; ++i) scene.RunFrame(1.0f / 60);  // pictures filmed, sounds made

  std::vector<double> steady, restore, after, second;
  for (int i = 0; i < 30; ++i) steady.push_back(TimedFrame(scene, renderer));
  for (int r = 0; r < restores; ++r) {
    renderer.LoseContext();
    const auto start = Clock::now();
    renderer.RestoreContext();
    restore.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    after.push_back(TimedFrame(scene, renderer));
    second.push_back(TimedFrame(scene, renderer));
    for (int i = 0; i < 40; ++i) scene.RunFrame(1.0f / 60);  // the pictures filmed again
  }
  // The fog switched off: every lit or textured mesh then needs an unfogged program, which is
  // built in the first frame that draws it (three at once here, more than a game ever needs).
  renderer.Settings.FogEnabled = false;
  const double firstUnfogged = TimedFrame(scene, renderer);
  const double nextUnfogged = TimedFrame(scene, renderer);
  renderer.Settings.FogEnabled = true;
  std::printf("context restore: steady frame %.1f ms (median of 30, %dx%d, %s)\n", Median(steady),
              Width, Height, renderer.DeviceName().c_str());
  std::printf(
      "context restore: RestoreContext %.2f ms, the frame after it %.1f ms, the next %.1f ms "
      "(medians of %d)\n",
      Median(restore), Median(after), Median(second), restores);

  std::printf(
      "context restore: the first frame with the fog off (building the unfogged textured, lit and "
      "textured lit programs) %.1f ms, the next %.1f ms\n",
      firstUnfogged, nextUnfogged);

  // The render-only meshes, released after upload: what keeping their arrays would cost.
  std::size_t released = 0, vertices = 0, triangles = 0;
  std::vector<Mesh*> remakeable;
  for (const Component* component : scene.MeshRenderers()) {
    Mesh* mesh = static_cast<const MeshRenderer*>(component)->SharedMesh.get();
    if (!mesh || !mesh->Remake) continue;
    remakeable.push_back(mesh);
    if (!mesh->DataReleased()) continue;
    ++released;
    vertices += static_cast<std::size_t>(mesh->VertexCount());
    triangles += static_cast<std::size_t>(mesh->TriangleCount());
  }
  const double arrays = (48.0 * vertices + 12.0 * triangles) / 1024;   // Mesh's own arrays
  const double gpuForm = (36.0 * vertices + 12.0 * triangles) / 1024;  // interleaved, as uploaded
  std::printf(
      "context restore: %zu render-only meshes released (%zu vertices, %zu triangles): kept "
      "for a restore they would hold %.0f KB as arrays, %.0f KB in the GPU's form\n",
      released, vertices, triangles, arrays, gpuForm);
  // What is kept instead, measured: the bytes let go when no mesh can be remade any more.
  const long long before = liveBytes.load();
  for (Mesh* mesh : remakeable) mesh->Remake = nullptr;
  std::printf("context restore: what remakes them (each segment's look) holds %.1f KB\n",
              static_cast<double>(before - liveBytes.load()) / 1024);
  scene.RemoveStage(renderer);
  world.reset();
  return 0;
}
