#include "app/application.h"

#include <fstream>

#include "core/game_controller.h"
#include "kick/ball.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "screens/base_ui_controller.h"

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
  input.SetScreenSize(options.ScreenWidth, options.ScreenHeight);
  scene = std::make_unique<Scene>();
  scene->SetService(&settings);
  scene->SetService(&device);
  scene->SetService(&input);
  haptics = std::make_unique<Haptics>(*scene);
  audio = std::make_unique<AudioSystem>(*scene, AudioSystemSettings{options.Headless});

  GameSceneOptions sceneOptions;
  sceneOptions.ContentDirectory = LONGSHOT_CONTENT_DIR;
  sceneOptions.Aspect = input.Aspect();
  refs = BuildGameScene(*scene, sceneOptions);
}

Application::~Application() = default;  // services go before the scene they are registered on

void Application::Step(float delta) { scene->RunFrame(delta); }

bool Application::ShouldStop(long long frames) const {
  if (options.Frames && frames >= *options.Frames) return true;
  if (options.Seconds && scene->Time().Time + 1e-9 >= *options.Seconds) return true;
  return false;
}

int Application::Run() {
  const float delta = options.FixedDelta.value_or(1.0f / 60.0f);
  long long frames = 0;
  while (!ShouldStop(frames)) {
    Step(delta);
    ++frames;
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

Json Application::DumpState() const {
  Json state = Json::object();
  const Code::Game::GameController* controller = refs.Controller;
  state["frames"] = scene->Time().FrameCount;
  state["time"] = scene->Time().Time;
  state["profile"] = controller && controller->PlayerData ? Json::parse(controller->PlayerData->ToJson()) : Json();
  Json screens = Json::object();
  for (const Code::Game::Base::BaseUIController* screen : refs.Screens) screens[screen->Name()] = screen->IsOpen();
  state["screens"] = screens;
  if (const auto* ball = Code::Game::Parabola::Ball::Registered()) {
    const Vector3 p = ball->transform().Position();
    state["ball"] = {{"position", {p.x, p.y, p.z}}};
  }
  return state;
}
