// longshot-icons: draws the game's icons with the game's own renderer, at build time. The game's
// world is built as at a first start (a fresh profile in a temporary folder) in an offscreen GL
// context with no display; a camera of its own looks at the footballer and his ball against the
// sky, and each icon is drawn at twice its size and halved, so its edges are smooth:
//   icon-192.png, icon-512.png   rounded squares, clear outside the corners (the web app's "any"
//                                icons, and the desktop's at 48 to 512 pixels: icon-N.png)
//   icon-maskable-512.png        full bleed, the subject inside the middle 80% (a phone's launcher
//                                cuts its own shape)
//   apple-touch-icon.png         180 pixels, full bleed and opaque (iOS rounds it itself)
//   longshot-icons OUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_world.h"
#include "platform/camera.h"
#include "platform/capture.h"
#include "platform/device.h"
#include "platform/egl/egl_offscreen.h"
#include "platform/game_object.h"
#include "platform/gl/gl_renderer.h"
#include "platform/input.h"
#include "platform/install_paths.h"
#include "platform/log.h"
#include "platform/settings.h"

#ifndef LONGSHOT_CONTENT_DIR
#define LONGSHOT_CONTENT_DIR "content"
#endif

namespace {

constexpr int LargestIcon = 512;

enum class EShape { ROUNDED, FULL_BLEED };

struct IconFile {
  std::string Name;
  int Size = 0;
  EShape Shape = EShape::ROUNDED;
  /// How much of the picture's width the subject may take: a maskable icon keeps it in the middle
  /// 80% circle a launcher may cut out.
  float Zoom = 1;
};

const std::vector<IconFile>& IconFiles() {
  static const std::vector<IconFile> files = {
      {"icon-48.png", 48, EShape::ROUNDED, 1},
      {"icon-64.png", 64, EShape::ROUNDED, 1},
      {"icon-128.png", 128, EShape::ROUNDED, 1},
      {"icon-192.png", 192, EShape::ROUNDED, 1},
      {"icon-256.png", 256, EShape::ROUNDED, 1},
      {"icon-512.png", 512, EShape::ROUNDED, 1},
      {"icon-maskable-512.png", 512, EShape::FULL_BLEED, 0.78f},
      {"apple-touch-icon.png", 180, EShape::FULL_BLEED, 0.92f},
  };
  return files;
}

/// Halves a picture: each pixel the mean of the 2 x 2 it covers.
Picture Halve(const Picture& big) {
  Picture small;
  small.Width = big.Width / 2;
  small.Height = big.Height / 2;
  small.Rgb.resize(static_cast<std::size_t>(small.Width) * small.Height * 3);
  const auto at = [&](int x, int y, int c) {
    return big.Rgb[(static_cast<std::size_t>(y) * big.Width + x) * 3 + c];
  };
  for (int y = 0; y < small.Height; ++y)
    for (int x = 0; x < small.Width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                        at(2 * x + 1, 2 * y + 1, c);
        small.Rgb[(static_cast<std::size_t>(y) * small.Width + x) * 3 + c] =
            static_cast<std::uint8_t>((sum + 2) / 4);
      }
  return small;
}

/// Clears what lies outside a square with rounded corners (a fifth of the side), with a smooth
/// edge one pixel wide.
void RoundCorners(Picture& picture) {
  const float side = static_cast<float>(picture.Width);
  const float radius = side * 0.2f;
  picture.Alpha.assign(static_cast<std::size_t>(picture.Width) * picture.Height, 255);
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float dx = std::max({radius - px, px - (side - radius), 0.0f});
      const float dy = std::max({radius - py, py - (side - radius), 0.0f});
      const float outside = std::sqrt(dx * dx + dy * dy) - radius;  // pixels past the curve
      const float cover = std::clamp(0.5f - outside, 0.0f, 1.0f);
      picture.Alpha[static_cast<std::size_t>(y) * picture.Width + x] =
          static_cast<std::uint8_t>(std::lround(cover * 255));
    }
}

class IconStudio {
 public:
  explicit IconStudio(const std::filesystem::path& dataFolder)
      : settings(dataFolder), device(settings) {}

  bool Open() {
    if (!context.Create(2 * LargestIcon, 2 * LargestIcon) || !renderer.Create()) return false;
    input.SetScreenSize(2 * LargestIcon, 2 * LargestIcon);
    GameWorldOptions options;
    options.ContentDirectory = InstallPaths::ContentFolder(LONGSHOT_CONTENT_DIR);
    options.Aspect = 1;
    world = std::make_unique<GameWorld>(settings, device, input, options);
    Scene& scene = world->GetScene();
    scene.AddStage(EFrameStage::RENDER, renderer);  // no interface: the world alone
    scene.SetService<Renderer>(&renderer);
    const GameObject* player = scene.Find("Player");
    const GameObject* ball = scene.Find("Ball");
    if (!player || !ball) {
      Debug::LogError("Icons: the scene has no player or ball to draw");
      return false;
    }
    playerAt = player->transform().Position();
    ballAt = ball->transform().Position();
    if (::Camera* main = world->Refs().MainCamera) main->SetEnabled(false);
    lens = &scene.CreateObject("IconCamera").AddComponent<::Camera>();
    lens->Aspect = 1;
    lens->NearClip = 0.1f;
    lens->Depth = 10;
    // A few frames: the footballer settles into his idle pose.
    for (int i = 0; i < 20; ++i) scene.RunFrame(1.0f / 60);
    return true;
  }

  /// The footballer and his ball, seen from in front and a little below against the sky, drawn at
  /// twice `size` and halved.
  bool Draw(const IconFile& file, Picture& out) {
    const int drawn = 2 * file.Size;
    renderer.SetScreenSize(drawn, drawn);
    input.SetScreenSize(drawn, drawn);
    const Vector3 subject = Vector3::Lerp(playerAt + Vector3{0, 0.95f, 0}, ballAt, 0.25f);
    const Vector3 eye = subject + Vector3{1.55f, -0.2f, 3.6f};
    lens->transform().SetPosition(eye);
    lens->transform().SetRotation(Quaternion::LookRotation(subject - eye));
    lens->FieldOfView = 34.0f / file.Zoom;
    world->GetScene().RunFrame(1.0f / 60);
    Picture big;
    if (!ScreenCapture::Read(renderer, 0, 0, drawn, drawn, big)) return false;
    out = Halve(big);
    if (file.Shape == EShape::ROUNDED) RoundCorners(out);
    return true;
  }

 private:
  EglOffscreen context;  // before the renderer, which frees its objects in it
  GlRenderer renderer;
  StoredSettings settings;
  Device device;
  Input input;
  std::unique_ptr<GameWorld> world;
  ::Camera* lens = nullptr;
  Vector3 playerAt, ballAt;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: longshot-icons OUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code failed;
  std::filesystem::create_directories(out, failed);
  const std::filesystem::path data = out / ".icon-profile";
  std::filesystem::remove_all(data, failed);
  std::filesystem::create_directories(data, failed);
  int exitCode = 0;
  {
    IconStudio studio(data);
    if (!studio.Open()) exitCode = 1;
    for (const IconFile& file : IconFiles()) {
      if (exitCode != 0) break;
      Picture picture;
      std::string error;
      if (!studio.Draw(file, picture) || !WritePng(picture, out / file.Name, &error)) {
        Debug::LogError("Icons: " + file.Name + " was not drawn" +
                        (error.empty() ? "" : ": " + error));
        exitCode = 1;
      }
    }
  }
  std::filesystem::remove_all(data, failed);
  return exitCode;
}
