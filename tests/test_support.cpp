#include "tests/test_support.h"

#include <atomic>
#include <random>

#ifndef LONGSHOT_CONTENT_DIR
#error "LONGSHOT_CONTENT_DIR must name the content folder"
#endif

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device entropy;
  path = std::filesystem::temp_directory_path() /
         ("longshot-test-" + std::to_string(entropy()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::filesystem::path ContentDirectory() { return LONGSHOT_CONTENT_DIR; }

GameSceneFixture::GameSceneFixture(const std::filesystem::path& folder, float aspect)
    : settings(folder), device(settings), scene(std::make_unique<Scene>()) {
  Debug::SetEcho(false);
  scene->SetService(&settings);
  scene->SetService(&device);
  scene->SetService(&input);
  haptics = std::make_unique<Haptics>(*scene);
  audio = std::make_unique<AudioSystem>(*scene, AudioSystemSettings{true});
  GameSceneOptions options;
  options.ContentDirectory = ContentDirectory();
  options.Aspect = aspect;
  refs = BuildGameScene(*scene, options);
}

GameSceneFixture::~GameSceneFixture() {
  refs = {};
  audio.reset();
  haptics.reset();
  scene.reset();
  Debug::SetEcho(true);
}

void GameSceneFixture::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) scene->RunFrame(1.0f / 60.0f);
}

void GameSceneFixture::RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }
