// Render benchmark: the median cost of a frame and its draw calls for a representative scene (three
// road segments with dunes and goals, the footballer, the ball, a coach card drawn into a render
// texture, and an interface with a blurred panel) at 540x960 and 1080x1920, on whatever GL the
// display offers (Mesa's software renderer under xvfb-run). Prints "no display" and exits 0 when
// no window can be opened. Options: --frames N, --size WxH (one size only), --samples N
// (multisampling),
// --screenshot FILE (a PNG of the first size).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/footballer.h"
#include "content/meshes.h"
#include "content/world_visuals.h"
#include "platform/camera.h"
#include "platform/capture.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_window.h"
#include "platform/headless/null_renderer.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace {

struct BenchScene {
  Camera* Main = nullptr;
  std::shared_ptr<RenderTexture> CoachCard;
  UIDrawList UI;
};

/// A quad of `color` (and optional image) into the list as its own command.
void AddQuad(UIDrawList& list, UIRect r, Color color, const Texture* image = nullptr) {
  const auto base = static_cast<std::uint32_t>(list.Vertices.size());
  list.Vertices.push_back({{r.X, r.Y}, {0, 0}, color});
  list.Vertices.push_back({{r.X + r.Width, r.Y}, {1, 0}, color});
  list.Vertices.push_back({{r.X + r.Width, r.Y + r.Height}, {1, 1}, color});
  list.Vertices.push_back({{r.X, r.Y + r.Height}, {0, 1}, color});
  UIDrawCommand command;
  command.Image = image;
  command.FirstIndex = static_cast<std::uint32_t>(list.Indices.size());
  command.IndexCount = 6;
  list.Indices.insert(list.Indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  list.Commands.push_back(command);
}

void BuildScene(Scene& scene, BenchScene& out, int width, int height) {
  const WorldMaterials materials = MakeWorldMaterials();
  for (int k = 0; k < 3; ++k) {
    SegmentVisualDef def;
    def.Length = 500;
    def.Seed = 11 + k;
    for (int d = 0; d < 6; ++d) {
      DunePlacement dune;
      dune.X = (d % 3 - 1) * 7.0f;
      dune.Z = 40.0f + d * 75.0f;
      dune.Shape.Width = 7 + d % 3;
      dune.Shape.Length = 9;
      dune.Shape.Height = 1.1f;
      def.Dunes.push_back(dune);
    }
    for (int g = 0; g < 3; ++g) {
      GoalPlacement goal;
      goal.X = (g - 1) * 8.0f;
      goal.Z = 110.0f + g * 140.0f;
      def.Goals.push_back(goal);
    }
    GameObject& segment = BuildSegmentVisuals(scene, def, materials);
    segment.transform().SetPosition({0, 0, -20.0f + 500.0f * k});
  }

  const std::vector<FootballerVariant> bodies = {
      {"body-1", Color::FromHex(0xF1C9A5), Color::FromHex(0xE8B04B), Color::FromHex(0x3A6EA5),
       "short"},
      {"body-2", Color::FromHex(0xC68642), Color::FromHex(0x1B1B1B), Color::FromHex(0x3B2A1A),
       "curly"}};
  const std::vector<FootballerVariant> kits = {
      {"clothing-1", Color::FromHex(0xFF6F00), Color::White(), Color::FromHex(0xFF6F00), "plain"},
      {"clothing-2", Color::White(), Color::FromHex(0x1B1B1B), Color::FromHex(0x1B1B1B),
       "stripes"}};
  GameObject& player = BuildFootballer(scene, {}, bodies, kits);
  player.transform().Find("body-2")->gameObject().SetActive(false);
  player.transform().Find("clothing-2")->gameObject().SetActive(false);
  player.transform().SetPosition({-0.6f, 0, 0});

  auto ballMaterial = std::make_shared<Material>();
  GameObject& ball = scene.CreateObject("Ball");
  auto& ballRenderer = ball.AddComponent<MeshRenderer>(meshes::MakeBall(0.22f, {}), ballMaterial);
  ballRenderer.CastBlobShadow = true;
  ballRenderer.BlobRadius = 0.28f;
  ball.transform().SetPosition({0.1f, 0.22f, 0.9f});

  GameObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.transform().SetPosition({0.0f, 3.2f, -6.5f});
  cameraObject.transform().SetRotation(Quaternion::Euler(14, 0, 0));
  out.Main = &cameraObject.AddComponent<Camera>();
  out.Main->FieldOfView = 55;
  out.Main->Aspect = static_cast<float>(width) / height;

  // The coach card: a second footballer far off the road, seen by its own camera.
  GameObject& coach =
      BuildFootballer(scene, {.Name = "Coach"}, {bodies[1]},
                      {{"coach-kit", Color::FromHex(0x2E6BD1), Color::FromHex(0xF4C542),
                        Color::FromHex(0x2E6BD1), "tracksuit"}});
  coach.transform().SetPosition({2000, 0, 0});
  coach.transform().SetRotation(Quaternion::AngleAxis(180, Vector3::Up()));
  GameObject& coachCameraObject = scene.CreateObject("Coach Camera");
  coachCameraObject.transform().SetPosition({2000, 1.45f, -1.6f});
  auto& coachCamera = coachCameraObject.AddComponent<Camera>();
  out.CoachCard = std::make_shared<RenderTexture>(256, 320);
  coachCamera.TargetTexture = out.CoachCard;
  coachCamera.FieldOfView = 35;
  coachCamera.Aspect = 256.0f / 320;
  coachCamera.Depth = -1;

  // An interface of the usual weight: a bar, the coach card, buttons, a blurred panel.
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  AddQuad(out.UI, {0, h - h * 0.08f, w, h * 0.08f}, Color(0.1f, 0.2f, 0.35f, 0.8f));
  AddQuad(out.UI, {w * 0.04f, h * 0.62f, w * 0.3f, w * 0.375f}, Color::White(),
          out.CoachCard.get());
  UIDrawCommand blur;
  blur.Kind = UIDrawCommand::EKind::BACKDROP_BLUR;
  blur.Clipped = true;
  blur.Clip = {w * 0.1f, h * 0.1f, w * 0.8f, h * 0.18f};
  blur.BlurFactor = 0.8f;
  out.UI.Commands.push_back(blur);
  AddQuad(out.UI, blur.Clip, Color(1, 1, 1, 0.25f));
  for (int b = 0; b < 12; ++b)
    AddQuad(out.UI,
            {w * (0.08f + 0.22f * (b % 4)), h * (0.32f + 0.05f * (b / 4)), w * 0.18f, h * 0.04f},
            Color::FromHex(b % 2 ? 0xFFC93C : 0x37D67A));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values.empty()
             ? 0
             : values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

/// Renders `frames` frames at width x height; false when no window could be opened.
bool Measure(int width, int height, int frames, int samples, const char* screenshot) {
  Input input;
  GlfwWindow window(input);
  WindowSettings settings;
  settings.Width = width;
  settings.Height = height;
  settings.Resizable = false;
  settings.Samples = samples;
  if (!window.Create(settings)) return false;
  window.SetFramePacing(0, 100000);  // flat out: the swap is part of the cost, no sleeping
  GlRenderer renderer;
  if (!renderer.Create()) return false;

  Scene scene;
  BenchScene bench;
  BuildScene(scene, bench, window.FramebufferWidth(), window.FramebufferHeight());
  window.AttachRenderer(&renderer);
  renderer.SetUIDrawList(&bench.UI);
  scene.AddStage(EFrameStage::INPUT, window);
  scene.AddStage(EFrameStage::RENDER, renderer);

  NullRenderer planner;
  planner.SetScreenSize(window.FramebufferWidth(), window.FramebufferHeight());
  planner.SetUIDrawList(&bench.UI);

  using Clock = std::chrono::steady_clock;
  std::vector<double> costs;
  int drawCalls = 0, triangles = 0;
  for (int f = 0; f < frames + 10; ++f) {
    const Clock::time_point start = Clock::now();
    scene.RunFrame(1.0f / 60);
    window.SwapBuffers();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (f >= 10) costs.push_back(ms);  // the first frames upload meshes and compile
    drawCalls = std::max(drawCalls, renderer.DrawCalls());
    triangles = renderer.Stats().Triangles;
    if (f == 1 && screenshot) {
      // Draw one more frame and read it before the swap.
      scene.RunFrame(1.0f / 60);
      Picture picture;
      std::string error;
      if (ScreenCapture::Read(renderer, 0, 0, renderer.ScreenWidth(), renderer.ScreenHeight(),
                              picture) &&
          WritePng(picture, screenshot, &error))
        std::printf("screenshot written to %s\n", screenshot);
      else
        std::printf("screenshot failed: %s\n", error.c_str());
      window.SwapBuffers();
    }
  }
  planner.RunStage(scene, 0);
  std::printf(
      "%4dx%-4d  median %7.2f ms  p90 %7.2f ms  draw calls %3d (null renderer plans %3d)  "
      "triangles %6d\n",
      window.FramebufferWidth(), window.FramebufferHeight(), Median(costs), Percentile(costs, 0.9),
      drawCalls, planner.DrawCalls(), triangles);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 120;
  int samples = WindowSettings{}.Samples;
  const char* screenshot = nullptr;
  std::vector<std::pair<int, int>> sizes = {{540, 960}, {1080, 1920}};
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--samples") && i + 1 < argc) {
      samples = std::max(0, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) sizes = {{w, h}};
    } else {
      std::fprintf(stderr,
                   "usage: %s [--frames N] [--size WxH] [--samples N] [--screenshot FILE]\n",
                   argv[0]);
      return 2;
    }
  }
  std::printf(
      "render_bench: %d frames per size (after 10 warm-up frames), %dx multisampling, cost = frame "
      "+ swap\n",
      frames, samples);
  for (const auto& [w, h] : sizes) {
    if (!Measure(w, h, frames, samples, screenshot)) {
      std::printf("no display\n");
      return 0;
    }
    screenshot = nullptr;  // one picture, of the first size
  }
  return 0;
}
