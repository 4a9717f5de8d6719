// Sharing the player card without a display: the picture written as "Shared img.png" and offered
// through the share sheet (read back pixel for pixel, replaced by the next share), a cache folder
// that cannot take the file (nothing shared, the reason logged), and a run that draws nothing.
#include "screens/share_button.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/device.h"
#include "platform/headless/null_renderer.h"
#include "platform/headless/recording_share_sheet.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "tests/test_support.h"

namespace {

/// A picture whose every pixel differs from its neighbours: (x, y, x ^ y) in its three channels.
Picture Pattern(int width, int height, int salt = 0) {
  Picture p{width, height, {}, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.Rgb.insert(p.Rgb.end(),
                   {static_cast<std::uint8_t>(x * 7 + salt), static_cast<std::uint8_t>(y * 5),
                    static_cast<std::uint8_t>(x ^ y)});
  return p;
}

class ShareButtonTest : public ::testing::Test {
 protected:
  ShareButtonTest() { scene.SetService<ShareSheet>(&sheet); }

  LogCapture log;
  TempDir dir;
  StoredSettings settings{dir.Path()};
  Device device{settings};
  Scene scene;
  RecordingShareSheet sheet;
};

TEST_F(ShareButtonTest, ThePictureIsSavedAsPngAndOfferedAndTheNextShareReplacesIt) {
  const std::filesystem::path cache = device.TemporaryCachePath();
  for (int salt : {0, 100}) {
    const Picture picture = Pattern(37, 23, salt);
    ASSERT_TRUE(ShareButton::SharePicture(scene, picture, cache));
    Picture back;
    std::string error;
    ASSERT_TRUE(ReadPng(cache / "Shared img.png", back, &error)) << error;
    EXPECT_EQ(back.Width, 37);
    EXPECT_EQ(back.Height, 23);
    EXPECT_EQ(back.Rgb, picture.Rgb) << "24-bit RGB, every pixel as captured";
  }
  ASSERT_EQ(sheet.Requests().size(), 2u);
  for (const ShareRequest& request : sheet.Requests())
    EXPECT_EQ(request.Files, std::vector<std::filesystem::path>{cache / "Shared img.png"});
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(cache)) ++files;
  EXPECT_EQ(files, 1) << "one file, no temporary left behind";
}

TEST_F(ShareButtonTest, ACacheFolderThatCannotTakeTheFileSharesNothingAndSaysWhy) {
  // The cache folder's name is taken by a file, so nothing can be written inside it.
  std::ofstream(dir.Path() / "blocked") << "not a folder";
  ASSERT_FALSE(ShareButton::SharePicture(scene, Pattern(8, 8), dir.Path() / "blocked"));
  EXPECT_TRUE(sheet.Requests().empty());
  EXPECT_TRUE(log.ContainsFragment("the picture cannot be saved (cannot create"));
  EXPECT_TRUE(log.ContainsFragment("nothing was shared"));
}

TEST_F(ShareButtonTest, ARunThatDrawsNothingHasNoPictureToShare) {
  scene.SetService<Device>(&device);
  Input input;
  UISystem ui(scene, input);
  Canvas& canvas = Canvas::Create(scene, "Canvas");
  RectTransform& card = CreateUIObject(scene, "Card", canvas.GetComponent<RectTransform>());
  card.SetSizeDelta({600, 800});
  ShareButton& share = card.gameObject().AddComponent<ShareButton>();
  share.rectT = &card;
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(share.Width(), 600) << "measured when it first became active";
  EXPECT_EQ(share.Height(), 800);

  for (const bool withNullRenderer : {false, true}) {
    NullRenderer renderer;
    if (withNullRenderer) scene.SetService<Renderer>(&renderer);
    share.Capture();
    scene.RunFrame(1.0f / 60);
    scene.SetService<Renderer>(nullptr);
  }
  EXPECT_TRUE(log.ContainsFragment("there is no picture to share"));
  EXPECT_TRUE(log.ContainsFragment("the renderer has no pixels to read"));
  EXPECT_TRUE(sheet.Requests().empty());
  EXPECT_FALSE(std::filesystem::exists(device.TemporaryCachePath() / "Shared img.png"));
}

}  // namespace
