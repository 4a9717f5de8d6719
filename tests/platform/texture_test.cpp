// Textures painted on first use.
#include "platform/texture.h"

#include <gtest/gtest.h>

TEST(TextureTest, APictureIsPaintedOnceAtItsFirstUseWithoutCountingAsAChange) {
  int paints = 0;
  const auto picture = Texture::PaintedOnFirstUse(3, 2, [&](Texture& t) {
    ++paints;
    EXPECT_EQ(t.Pixels().size(), 3u * 2 * 4) << "sized and clear for the painter";
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) t.SetPixel(x, y, Color{1, 0, 0, 1});
  });
  EXPECT_EQ(picture->Width(), 3);
  EXPECT_EQ(picture->Height(), 2);
  EXPECT_FALSE(picture->IsPainted());
  EXPECT_EQ(paints, 0);
  const std::uint32_t version = picture->Version();

  // A renderer's first upload: the version it read before the pixels still describes them.
  const Texture& seen = *picture;
  EXPECT_EQ(seen.Pixels()[0], 255);
  EXPECT_TRUE(picture->IsPainted());
  EXPECT_EQ(picture->Version(), version);
  int first = 0, end = 0;
  picture->TakeChangedRows(first, end);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, 2) << "the whole picture is still to upload";

  EXPECT_EQ(picture->GetPixel(2, 1).r, 1.0f);
  picture->Paint();
  EXPECT_EQ(paints, 1);
}

TEST(TextureTest, EveryWayToThePixelsPaintsFirst) {
  const auto paintRed = [](Texture& t) { t.SetPixel(0, 0, Color{1, 0, 0, 1}); };
  auto a = Texture::PaintedOnFirstUse(1, 1, paintRed);
  EXPECT_EQ(a->GetPixel(0, 0).r, 1.0f);
  auto b = Texture::PaintedOnFirstUse(1, 1, paintRed);
  b->SetPixel(0, 0, Color{0, 1, 0, 1});  // painted first, then written over
  EXPECT_EQ(b->GetPixel(0, 0).g, 1.0f);
  EXPECT_EQ(b->GetPixel(0, 0).r, 0.0f);
  auto c = Texture::PaintedOnFirstUse(1, 1, paintRed);
  c->Paint();
  EXPECT_TRUE(c->IsPainted());
  EXPECT_EQ(c->Pixels()[0], 255);
}

TEST(TextureTest, ANewTextureHoldsItsFillColourInEveryPixel) {
  for (const Color fill : {Color::Clear(), Color{1, 1, 1, 0}, Color{0.2f, 0.4f, 0.6f, 1}}) {
    const Texture texture(5, 3, fill);
    ASSERT_EQ(texture.Pixels().size(), 5u * 3 * 4);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const Color c = texture.GetPixel(x, y);
        EXPECT_NEAR(c.r, fill.r, 0.5f / 255) << x << "," << y;
        EXPECT_NEAR(c.g, fill.g, 0.5f / 255);
        EXPECT_NEAR(c.b, fill.b, 0.5f / 255);
        EXPECT_NEAR(c.a, fill.a, 0.5f / 255);
      }
  }
}
