// Textures in memory: a fill colour reaches every pixel of a large page, and a texture painted on
// first use paints once, when its pixels are first asked for, whichever way that happens.
#include "platform/texture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(TextureTest, AFillColourReachesEveryPixelAndTheFirstUploadIsWhole) {
  // An odd size, so the doubling copy ends on a part of a block.
  const Texture page(1023, 7, Color(1, 1, 1, 0));
  ASSERT_EQ(page.Pixels().size(), 1023u * 7 * 4);
  for (std::size_t i = 0; i < page.Pixels().size(); i += 4) {
    ASSERT_EQ(page.Pixels()[i], 255) << "at byte " << i;
    ASSERT_EQ(page.Pixels()[i + 3], 0) << "at byte " << i;
  }
  int first = -1, end = -1;
  page.TakeChangedRows(first, end);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, 7);
}

TEST(TextureTest, APaintedTexturePaintsOnceWhenItsPixelsAreFirstAskedFor) {
  const std::function<void(Texture&)> reads[] = {
      [](Texture& t) { (void)t.Pixels(); },
      [](Texture& t) { (void)static_cast<const Texture&>(t).Pixels(); },
      [](Texture& t) { (void)t.GetPixel(0, 0); },
      [](Texture& t) { t.SetPixel(2, 1, Color(0, 0, 1)); },
  };
  for (std::size_t r = 0; r < std::size(reads); ++r) {
    SCOPED_TRACE(r);
    int paints = 0;
    const auto texture = Texture::PaintedOnFirstUse(3, 2, [&](Texture& t) {
      ++paints;
      EXPECT_EQ(t.Pixels().size(), 3u * 2 * 4) << "the painter finds room for every pixel";
      t.SetPixel(0, 0, Color(1, 0, 0));
    });
    EXPECT_EQ(texture->Width(), 3) << "its size is known before it is painted";
    EXPECT_EQ(texture->Height(), 2);
    EXPECT_EQ(paints, 0);
    reads[r](*texture);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(texture->GetPixel(0, 0).r, 1.0f);
    EXPECT_EQ(texture->GetPixel(1, 0).a, 0.0f) << "unpainted pixels start transparent";
    (void)texture->Pixels();
    EXPECT_EQ(paints, 1) << "painted once only";
  }
}

TEST(TextureTest, PaintingIsNoChangeToUploadAndCanBeDoneAhead) {
  int paints = 0;
  const auto picture = Texture::PaintedOnFirstUse(3, 2, [&](Texture& t) {
    ++paints, t.SetPixel(0, 0, Color{1, 0, 0, 1});
  });
  EXPECT_FALSE(picture->IsPainted());
  const std::uint32_t version = picture->Version();
  // A renderer reads the version, then the pixels: what it read still describes them.
  (void)static_cast<const Texture&>(*picture).Pixels();
  EXPECT_TRUE(picture->IsPainted());
  EXPECT_EQ(picture->Version(), version);

  const auto ahead = Texture::PaintedOnFirstUse(1, 1, [&](Texture& t) {
    ++paints, t.SetPixel(0, 0, Color{1, 0, 0, 1});
  });
  ahead->Paint();
  EXPECT_TRUE(ahead->IsPainted());
  ahead->Paint();
  EXPECT_EQ(ahead->GetPixel(0, 0).r, 1.0f);
  EXPECT_EQ(paints, 2) << "painted once each, ahead or not";
}

}  // namespace
