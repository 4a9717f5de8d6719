/*
 * Gives tests scratch folders, captured shell commands and a whole game world to step by hand.
 * GameSceneFixture prepares the settings, device and screen size before it builds the world on
 * them. RunSeconds turns a duration into frames for RunFrames.
 */
#include "tests/test_support.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#ifndef LONGSHOT_CONTENT_DIR
#error "LONGSHOT_CONTENT_DIR must name the content folder"
#endif

TempDir::TempDir() {
  // The counter tells folders of one process apart, the random number those of processes running
  // side by side.
  static std::atomic<int> counter{0};
  std::random_device entropy;
  path = std::filesystem::temp_directory_path() /
         ("longshot-test-" + std::to_string(entropy()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::filesystem::path ContentDirectory() { return LONGSHOT_CONTENT_DIR; }

int CommandRun::ExitCode() const {
  // pclose gives a wait status, not the code itself: on Linux an exit with 3 arrives as 768.
  return Status != -1 && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

CommandRun RunAndCapture(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.Output += buffer.data();
  run.Status = pclose(pipe);
  return run;
}

GameSceneFixture::GameSceneFixture(const std::filesystem::path& folder, float aspect,
                                   const std::function<void(GameWorldOptions&)>& configure,
                                   ERuntimePlatform platform)
    : settings(folder, ESettingsWrites::ON_A_WORKER), device(settings, platform) {
  Debug::SetEcho(false);
  // A screen of the asked shape, 1080 pixels wide.
  input.SetScreenSize(1080, static_cast<int>(1080 / aspect + 0.5f));
  GameWorldOptions options;
  options.ContentDirectory = ContentDirectory();
  options.Aspect = aspect;
  if (configure) configure(options);
  world = std::make_unique<GameWorld>(settings, device, input, options);
  scene = &world->GetScene();
  haptics = &world->GetHaptics();
  refs = world->Refs();
}

GameSceneFixture::~GameSceneFixture() {
  // Reset by hand so that the world's teardown happens before the log echo comes back on.
  world.reset();
  Debug::SetEcho(true);
}

void GameSceneFixture::RunFrames(int frames) {
  constexpr float frame = 1.0f / 60.0f;
  for (int i = 0; i < frames; ++i) {
    scene->RunFrame(frame);
    if (world->Backend() && world->Backend()->Pending() > 0)
      std::this_thread::sleep_for(std::chrono::duration<float>(frame));
  }
}

void GameSceneFixture::RunSeconds(float seconds) {
  // Adding a half rounds to the nearest frame, where a bare cast would cut 5.9999 to 5.
  RunFrames(static_cast<int>(seconds * 60.0f + 0.5f));
}
