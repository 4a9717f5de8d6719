#include "app/application.h"

#include <chrono>
#include <exception>
#include <fstream>
#include <thread>

#include "app/state_dump.h"
#include "core/backend_service.h"
#include "core/base_ui_controller.h"
#include "core/game_model.h"
#include "kick/ball.h"
#include "kick/timed_tap_controller.h"
#include "platform/camera.h"
#include "platform/capture.h"
#include "platform/desktop/desktop_share_sheet.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_window.h"
#include "platform/headless/null_renderer.h"
#include "platform/httplib/http_backend_client.h"
#include "platform/install_paths.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/openal/openal_audio_device.h"
#include "screens/ui_controller.h"

#ifndef LONGSHOT_CONTENT_DIR
#define LONGSHOT_CONTENT_DIR "content"
#endif

namespace {
std::filesystem::path DataDirectoryOf(const CommandLine& line) {
  // The command line refuses an empty --data-dir; empty here means none was given.
  return line.DataDirectory.empty() ? DefaultDataDirectory() : line.DataDirectory;
}

/// With a backend configured the desktop counts as the development tools, which log in with the
/// development identifier; without one it is a desktop player that sends nothing.
ERuntimePlatform PlatformOf(const CommandLine& line) {
  return line.BackendUrl.empty() ? Device::BuildPlatform() : ERuntimePlatform::EDITOR;
}
}  // namespace

Application::Application(const CommandLine& commandLine)
    : options(commandLine),
      settings(DataDirectoryOf(commandLine), ESettingsWrites::ON_A_WORKER),
      device(settings, PlatformOf(commandLine)) {
  Random::Seed(options.Seed);
  GameWorldOptions worldOptions;
  worldOptions.ContentDirectory = InstallPaths::ContentFolder(LONGSHOT_CONTENT_DIR);
  Debug::Log("Content from " + worldOptions.ContentDirectory.string());
  worldOptions.Headless = options.Headless;
  if (!options.BackendUrl.empty()) {
    BackendClientSettings backend;
    backend.Url = options.BackendUrl;
    backend.CaFile = options.BackendCaFile.string();
    backend.DevelopmentCustomId =
        options.DeviceId.empty() ? device.UniqueIdentifier() : options.DeviceId;
    worldOptions.MakeBackendClient = [backend](Scene& scene) -> std::unique_ptr<BackendClient> {
      return std::make_unique<HttpBackendClient>(scene, backend);
    };
  }
  worldOptions.AdMode = options.AdMode;
  worldOptions.AdLoadDelay = options.AdLoadDelay;

  if (!options.Headless) {
    if (!OpenWindowWhileTheWorldBuilds(worldOptions)) {
      ready = false;
      return;
    }
  } else {
    input.SetScreenSize(options.ScreenWidth, options.ScreenHeight);
    renderer = std::make_unique<NullRenderer>();
    renderer->SetScreenSize(options.ScreenWidth, options.ScreenHeight);
    world = std::make_unique<GameWorld>(settings, device, input, worldOptions);
  }

  renderer->SetUIDrawList(&world->UI().DrawList());
  world->GetScene().AddStage(EFrameStage::RENDER, *renderer);
  world->GetScene().SetService<Renderer>(renderer.get());  // screen capture reads it

  if (!options.Script.empty()) {
    std::string error;
    if (!world->Script().LoadFile(options.Script.string(), error)) {
      Debug::LogError(error);
      ready = false;
    }
  }
}

bool Application::OpenWindowWhileTheWorldBuilds(GameWorldOptions worldOptions) {
  window = std::make_unique<GlfwWindow>(input, &device);
  share = std::make_unique<DesktopShareSheet>();
  worldOptions.Share = share.get();
  worldOptions.InputSource = window.get();
  worldOptions.AudioOutput = [] { return std::make_unique<OpenAlAudioDevice>(); };
  // The sound server and its libraries (some megabytes) are not needed for the first frames: the
  // output opens once two frames are drawn, when the sounds are being made too.
  worldOptions.OpenAudioAfterFrames = 2;
  worldOptions.Sounds = ESoundMaking::OnAWorker;
  // The world reads the screen's size while it builds; until the window reports its framebuffer
  // it is the size asked for.
  input.SetScreenSize(options.WindowWidth, options.WindowHeight);

  // Opening the display, its driver and the GL context takes about as long as building the world,
  // and the window must open on this thread: the world is built beside it. The two share only the
  // input's screen size (atomic) and the log (locked). The display is connected before the
  // builder starts: alone, the process reads the input method's tables without locking.
  const bool connected = window->ConnectDisplay();
  std::exception_ptr buildFailure;
  std::thread builder([&] {
    try {
      world = std::make_unique<GameWorld>(settings, device, input, worldOptions);
    } catch (...) {
      buildFailure = std::current_exception();
    }
  });
  auto gl = std::make_unique<GlRenderer>();
  WindowSettings windowSettings;
  windowSettings.Width = options.WindowWidth;
  windowSettings.Height = options.WindowHeight;
  const bool opened = connected && window->Create(windowSettings) && gl->Create();
  builder.join();
  if (buildFailure) std::rethrow_exception(buildFailure);
  if (!opened) {
    Debug::LogError("No window could be opened; run with --headless to play without one");
    world.reset();
    return false;
  }
  window->AttachRenderer(gl.get());
  renderer = std::move(gl);
  return true;
}

Application::~Application() {
  world.reset();
  renderer.reset();
  window.reset();
}

void Application::CloseForExit() {
  settings.Flush();
  window.reset();  // the renderer, whose context goes with it, frees nothing after this
}

bool Application::ShouldStop(long long frames) const {
  if (options.Frames && frames >= *options.Frames) return true;
  const double time = world->GetScene().Time().Time;
  if (options.Seconds && time + 1e-9 >= *options.Seconds) return true;
  if (window && window->ShouldClose()) return true;
  if (options.Headless && !options.Frames && !options.Seconds) return ScriptHasPlayedOut(time);
  return false;
}

bool Application::ScriptHasPlayedOut(double time) const {
  if (!world->Script().IsFinished()) return false;
  // From the tap's kick sequence until the ball has come to rest.
  const auto* tap = Code::Game::TimedTap::TimedTapController::Registered();
  const auto* ball = Code::Game::Parabola::Ball::Registered();
  const bool shotInPlay = tap && tap->BallIsKicked && ball && !ball->grounded;
  // A shot always comes to rest; the cap only keeps a broken one from running for ever.
  return !shotInPlay || time > world->Script().Current().EndTime() + MaxShotSeconds;
}

int Application::ProgressExitCode() const {
  if (!options.Headless) return 0;
  const Code::Game::GameModel* model = world->Refs().Model;
  const bool temporary = model && model->PlayerData && model->PlayerData->IsTemporary();
  const int failedSaves = settings.WriteFailures();
  if (!temporary && failedSaves == 0) return 0;
  Debug::LogError(temporary
                      ? "The stored profile could not be loaded; this run's progress was not kept"
                      : "Progress could not be saved (" + std::to_string(failedSaves) +
                            " failed writes); this run's progress was not kept");
  return 3;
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
    // Headless frames run faster than real time; while backend requests are under way they keep to
    // it, so the game's waits on the server (the 5 s login wait) mean what they say.
    if (fixedTime && world->Backend() && world->Backend()->Pending() > 0)
      std::this_thread::sleep_for(std::chrono::duration<float>(delta));
    const bool lastFrame = ShouldStop(frames);
    if (lastFrame && !options.Screenshot.empty() && !WriteScreenshot()) return 1;
    if (!lastFrame && options.DumpEvery && frames % *options.DumpEvery == 0 && !WriteStateDump())
      return 1;
    if (window) window->SwapBuffers(!lastFrame);
  }
  settings.Flush();  // every save the run asked for is done, and counted if it failed
  if (!options.DumpState.empty() && !WriteStateDump()) return 1;
  return ProgressExitCode();
}

bool Application::WriteStateDump() const {
  std::filesystem::path partial = options.DumpState;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::trunc);
    out << DumpState().dump(2) << "\n";
    if (!out) {
      Debug::LogError("Cannot write the state dump to " + partial.string());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, options.DumpState, error);
  if (error) {
    Debug::LogError("Cannot write the state dump to " + options.DumpState.string() + ": " +
                    error.message());
    return false;
  }
  return true;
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
