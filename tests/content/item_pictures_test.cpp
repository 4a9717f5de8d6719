// The painted card backgrounds: the big player card draws them inside a rounded frame, so their
// corners must be clear beyond the frame's curve, or they poke out past it. The filmed pictures
// are filmed again when the renderer has lost them.
#include "content/item_pictures.h"

#include <gtest/gtest.h>

#include "core/catalogue.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/headless/null_renderer.h"
#include "platform/texture.h"
#include "tests/test_support.h"

namespace {

TEST(ItemPicturesTest, ACardBackgroundIsClearOutsideItsRoundedCorners) {
  Code::Game::ItemLook look;
  look.Pattern = "stripes";
  const auto texture = item_pictures::PaintCardBackground(look);
  const int w = texture->Width(), h = texture->Height();
  const int inset = static_cast<int>(item_pictures::CardCornerShare * w * 0.25f);  // off the curve
  const int corners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
  for (const auto& [x, y] : corners) {
    SCOPED_TRACE(testing::Message() << "corner " << x << "," << y);
    EXPECT_EQ(texture->GetPixel(x, y).a, 0.0f);
    const int ix = x == 0 ? inset : x - inset, iy = y == 0 ? inset : y - inset;
    EXPECT_EQ(texture->GetPixel(ix, iy).a, 0.0f) << "still outside the curve, near the corner";
  }
  // The straight edges and the middle stay fully painted.
  EXPECT_EQ(texture->GetPixel(w / 2, 0).a, 1.0f);
  EXPECT_EQ(texture->GetPixel(0, h / 2).a, 1.0f);
  EXPECT_EQ(texture->GetPixel(w / 2, h / 2).a, 1.0f);
}

TEST(ItemPicturesTest, TheStudioFilmsEveryPictureAgainOnceTheRendererHasLostThem) {
  TempDir dir;
  NullRenderer renderer;  // outlives the game, as the application's does
  GameSceneFixture game(dir.Path());
  game.scene->SetService<Renderer>(&renderer);
  const auto studios = game.scene->FindObjectsOfType<item_pictures::ItemPictureStudio>();
  ASSERT_EQ(studios.size(), 1u);
  item_pictures::ItemPictureStudio& studio = *studios[0];
  const int shots = static_cast<int>(studio.Shots.size());
  ASSERT_GT(shots, 0);
  game.RunFrames(item_pictures::ItemPictureStudio::FramesBeforeFilming);
  EXPECT_EQ(studio.Taken(), 0) << "the first frames film nothing";
  EXPECT_FALSE(studio.Lens->IsEnabled());
  game.RunFrames(shots + 1);
  ASSERT_TRUE(studio.Done());
  ASSERT_FALSE(studio.gameObject().ActiveSelf()) << "switched off once every picture is taken";

  renderer.GpuRestored.Invoke();
  EXPECT_EQ(studio.Taken(), 0);
  game.RunFrames(1);
  EXPECT_TRUE(studio.Lens->IsEnabled()) << "filming again";
  EXPECT_EQ(studio.Lens->TargetTexture, studio.Shots[0].Target);
  game.RunFrames(shots + 1);
  EXPECT_TRUE(studio.Done());
  EXPECT_FALSE(studio.gameObject().ActiveSelf());
}

}  // namespace
