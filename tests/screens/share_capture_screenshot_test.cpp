// Sharing reads the real screen: a known picture drawn by the interface in a GLES window is
// captured by the ShareButton at the end of the frame, and the PNG it offers holds exactly those
// pixels (read back and compared), nothing from around it. Runs only with LONGSHOT_DISPLAY_TESTS=1
// under xvfb-run -a -s "-screen 0 1080x1920x24".
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/camera.h"
#include "platform/device.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_window.h"
#include "platform/headless/recording_share_sheet.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "screens/share_button.h"
#include "tests/support/screenshot_support.h"

namespace {

constexpr int kWidth = 270, kHeight = 480;

/// 8 x 8 blocks of colours that differ block to block.
Color BlockColor(int x, int y) {
  const int bx = x / 8, by = y / 8;
  return Color::FromHex(static_cast<std::uint32_t>(0x203040 + bx * 0x251000 + by * 0x003A17) &
                        0xFFFFFF);
}

class ShareCaptureScreenshotTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(OpenCrispWindow(window, renderer, kWidth, kHeight));
    input.RegisterOn(scene);
    scene.AddStage(EFrameStage::INPUT, window, StageOrder::Source);
    ui = std::make_unique<UISystem>(scene, input);
    scene.AddStage(EFrameStage::RENDER, renderer);
    renderer.SetUIDrawList(&ui->DrawList());
    scene.SetService<Renderer>(&renderer);
    scene.SetService<Device>(&device);
    scene.SetService<ShareSheet>(&sheet);
    GameObject& eye = scene.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>().Aspect = static_cast<float>(kWidth) / kHeight;
  }
  void TearDown() override {
    if (ui) scene.RemoveStage(renderer);
  }
  void Frame() {
    scene.RunFrame(1.0f / 60);
    window.SwapBuffers();
  }

  TempDir dir;
  StoredSettings settings{dir.Path()};
  Device device{settings};
  Input input;
  Scene scene;
  GlfwWindow window{input};
  GlRenderer renderer;
  std::unique_ptr<UISystem> ui;
  RecordingShareSheet sheet;
};

TEST_F(ShareCaptureScreenshotTest, TheSharedPngHoldsExactlyThePixelsUnderTheCard) {
  // A canvas of one unit per pixel, white behind a 64 x 48 card of coloured blocks at (40, 100).
  Canvas& canvas = Canvas::Create(scene, "Canvas");
  canvas.GetComponent<CanvasScaler>()->ReferenceResolution = {kWidth, kHeight};
  RectTransform& root = *canvas.GetComponent<RectTransform>();
  RectTransform& back = CreateUIObject(scene, "Back", &root);
  back.Stretch();
  back.gameObject().AddComponent<Image>(nullptr, Color::White());
  auto texture = std::make_shared<Texture>(64, 48);
  texture->Filter = ETextureFilter::NEAREST;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) texture->SetPixel(x, y, BlockColor(x, y));
  texture->Apply();
  RectTransform& card = CreateUIObject(scene, "Card", &root);
  card.SetAnchors({0, 0}, {0, 0});
  card.SetPivot({0, 0});
  card.SetSizeDelta({64, 48});
  card.SetAnchoredPosition({40, 100});
  card.gameObject().AddComponent<RawImage>(texture);
  ShareButton& share = card.gameObject().AddComponent<ShareButton>();
  share.rectT = &card;
  Frame();
  Frame();
  ASSERT_EQ(share.Width(), 64);
  ASSERT_EQ(share.Height(), 48);

  share.Capture();
  Frame();
  ASSERT_EQ(sheet.Requests().size(), 1u);
  const std::filesystem::path file = device.TemporaryCachePath() / "Shared img.png";
  ASSERT_EQ(sheet.Requests()[0].Files, std::vector<std::filesystem::path>{file});
  Picture picture;
  std::string error;
  ASSERT_TRUE(ReadPng(file, picture, &error)) << error;
  ASSERT_EQ(picture.Width, 64);
  ASSERT_EQ(picture.Height, 48);
  int wrong = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const Color want = BlockColor(x, y);
      const std::uint8_t* got = &picture.Rgb[(static_cast<std::size_t>(y) * 64 + x) * 3];
      const auto near = [](std::uint8_t a, float b) {
        return std::abs(a - static_cast<int>(b * 255 + 0.5f)) <= 1;
      };
      if (!near(got[0], want.r) || !near(got[1], want.g) || !near(got[2], want.b)) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "pixels of the shared picture that are not the card's";
}

}  // namespace
