#include "app/application.h"

#include <fstream>

#include "app/state_dump.h"

#include "platform/camera.h"
#include "platform/capture.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_window.h"
#include "platform/headless/null_renderer.h"
#include "platform/log.h"
#include "platform/numbers.h"

#ifndef LONGSHOT_CONTENT_DIR
#define LONGSHOT_CONTENT_DIR "content"
#endif

namespace {
std::filesystem::path DataDirectoryOf(const CommandLine& line) {
  return line.DataDirectory.empty() ? DefaultDataDirectory() : line.DataDirectory;
}
}  // namespace

Application::Application(const CommandLine& commandLine)
    : options(commandLine), settings(DataDirectoryOf(commandLine)), device(settings) {
  Random::Seed(options.Seed);
  GameWorldOptions worldOptions;
  worldOptions.ContentDirectory = LONGSHOT_CONTENT_DIR;
  worldOptions.Headless = options.Headless;

  if (!options.Headless) {
    window = std::make_unique<GlfwWindow>(input, &device);
    auto gl = std::make_unique<GlRenderer>();
    WindowSettings windowSettings;
    windowSettings.Width = options.WindowWidth;
    windowSettings.Height = options.WindowHeight;
    if (!window->Create(windowSettings) || !gl->Create()) {
      Debug::LogError("No window could be opened; run with --headless to play without one");
      ready = false;
      return;
    }
    window->AttachRenderer(gl.get());
    renderer = std::move(gl);
    worldOptions.InputSource = window.get();
  } else {
    input.SetScreenSize(options.ScreenWidth, options.ScreenHeight);
    renderer = std::make_unique<NullRenderer>();
    renderer->SetScreenSize(options.ScreenWidth, options.ScreenHeight);
  }

  world = std::make_unique<GameWorld>(settings, device, input, worldOptions);
  renderer->SetUIDrawList(&world->UI().DrawList());
  world->GetScene().AddStage(EFrameStage::RENDER, *renderer);

  if (!options.Script.empty()) {
    std::string error;
    if (!world->Script().LoadFile(options.Script.string(), error)) {
      Debug::LogError(error);
      ready = false;
    }
  }
}

Application::~Application() {
  world.reset();
  renderer.reset();
  window.reset();
}

bool Application::ShouldStop(long long frames) const {
  if (options.Frames && frames >= *options.Frames) return true;
  if (options.Seconds && world->GetScene().Time().Time + 1e-9 >= *options.Seconds) return true;
  if (window && window->ShouldClose()) return true;
  return false;
}

int Application::Run() {
  if (!ready) return 1;
  Scene& scene = world->GetScene();
  const float fixedDelta = options.FixedDelta.value_or(1.0f / 60.0f);
  const bool fixedTime = options.Headless || options.FixedDelta.has_value();
  double last = window ? window->Time() : 0;
  long long frames = 0;
  while (!ShouldStop(frames)) {
    float delta = fixedDelta;
    if (!fixedTime) {
      const double now = window->Time();
      delta = static_cast<float>(now - last);
      last = now;
    }
    if (::Camera* camera = world->Refs().MainCamera) camera->Aspect = input.Aspect();
    scene.RunFrame(delta);
    ++frames;
    const bool lastFrame = ShouldStop(frames);
    if (lastFrame && !options.Screenshot.empty() && !WriteScreenshot()) return 1;
    if (window) window->SwapBuffers();
  }
  if (!options.DumpState.empty()) {
    std::ofstream out(options.DumpState, std::ios::trunc);
    out << DumpState().dump(2) << "\n";
    if (!out) {
      Debug::LogError("Cannot write the state dump to " + options.DumpState.string());
      return 1;
    }
  }
  return 0;
}

bool Application::WriteScreenshot() const {
  Picture picture;
  std::string error;
  if (!ScreenCapture::Read(*renderer, 0, 0, renderer->ScreenWidth(), renderer->ScreenHeight(),
                           picture) ||
      !WritePng(picture, options.Screenshot, &error)) {
    Debug::LogError("Screenshot failed: " +
                    (error.empty() ? std::string("no pixels to read") : error));
    return false;
  }
  return true;
}

Json Application::DumpState() const { return DumpGameState(*world, renderer.get()); }
