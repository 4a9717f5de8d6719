// The interface atlas's packer: regions never overlap (with their padding), stay inside the page,
// carry the picture with its edges repeated into the padding, spill to a second page and then
// refuse; and a realistic mix of glyphs and sprites fills the used rows densely. Sprites are made
// at the screen's scale and keep their size in canvas units at any scale.
#include "platform/ui/atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui/font.h"
#include "platform/ui/sprite.h"
#include "platform/ui/system.h"

namespace {

constexpr int Pad = 2;  // the atlas's ring around every region

struct Placed {
  int Page, X, Y, W, H;
};

/// Fails on any two padded regions of one page that overlap, or a padded region outside its page.
void ExpectDisjointAndInside(const UIAtlas& atlas, const std::vector<AtlasRegion>& regions) {
  std::vector<Placed> placed;
  for (const AtlasRegion& r : regions) {
    ASSERT_TRUE(r.IsValid());
    int page = 0;
    while (atlas.Pages()[page] != r.Page) ++page;
    placed.push_back({page, r.X - Pad, r.Y - Pad, r.Width + 2 * Pad, r.Height + 2 * Pad});
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Placed& a = placed[i];
    ASSERT_GE(a.X, 0);
    ASSERT_GE(a.Y, 0);
    ASSERT_LE(a.X + a.W, atlas.PageWidth()) << "region " << i;
    ASSERT_LE(a.Y + a.H, atlas.Pages()[a.Page]->Height()) << "region " << i << " past the rows";
    for (std::size_t j = 0; j < i; ++j) {
      const Placed& b = placed[j];
      const bool apart = a.Page != b.Page || a.X + a.W <= b.X || b.X + b.W <= a.X ||
                         a.Y + a.H <= b.Y || b.Y + b.H <= a.Y;
      ASSERT_TRUE(apart) << "regions " << j << " and " << i << " overlap";
    }
  }
}

std::vector<std::uint8_t> Solid(int w, int h, std::uint8_t value) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, value);
}

TEST(AtlasTest, ARealisticMixPacksWithoutOverlapAndFillsTheRowsItUses) {
  // Glyphs of four text sizes (narrow and tall), then sprites: 9-slice squares, icons, switches.
  UIAtlas atlas(1024, 1024, 1);
  std::mt19937 random(7);
  std::vector<std::pair<int, int>> sizes;
  for (int px : {18, 26, 40, 64})
    for (int i = 0; i < 70; ++i)
      sizes.push_back({std::uniform_int_distribution<int>(px / 4, px)(random),
                       std::uniform_int_distribution<int>(px / 3, px + px / 4)(random)});
  for (int side : {12, 20, 36, 44, 60, 84, 100, 124})
    for (int i = 0; i < 3; ++i) sizes.push_back({side, side});
  for (int i = 0; i < 12; ++i) sizes.push_back({64, 64});
  sizes.push_back({150, 84});
  sizes.push_back({150, 84});

  std::vector<AtlasRegion> regions{atlas.White()};
  std::size_t content = 0;
  for (auto [w, h] : sizes) {
    const auto pixels = Solid(w, h, 200);
    regions.push_back(atlas.Add(w, h, pixels.data()));
    content += static_cast<std::size_t>(w + 2 * Pad) * (h + 2 * Pad);
  }
  ExpectDisjointAndInside(atlas, regions);
  EXPECT_EQ(atlas.UsedPixels(0), content + 12 * 12);  // the white block is 8 x 8 with its ring
  const double fill =
      static_cast<double>(atlas.UsedPixels(0)) / (static_cast<double>(atlas.UsedRows(0)) * 1024);
  EXPECT_GT(fill, 0.7) << "used rows " << atlas.UsedRows(0);
}

TEST(AtlasTest, APictureKeepsItsPixelsAndItsEdgesFillThePadding) {
  UIAtlas atlas(64, 64, 1);
  // 3 x 2, rows from the bottom up; each pixel's red is its index.
  std::vector<std::uint8_t> rgba(3 * 2 * 4);
  for (int i = 0; i < 6; ++i) rgba[i * 4] = static_cast<std::uint8_t>(10 * (i + 1));
  const AtlasRegion r = atlas.Add(3, 2, rgba.data());
  ASSERT_TRUE(r.IsValid());
  const Texture& page = *r.Page;
  const auto red = [&](int x, int y) { return page.Pixels()[(y * 64 + x) * 4]; };
  EXPECT_EQ(red(r.X, r.Y), 10);
  EXPECT_EQ(red(r.X + 2, r.Y + 1), 60);
  EXPECT_EQ(red(r.X - Pad, r.Y - Pad), 10) << "the corner pixel is repeated outwards";
  EXPECT_EQ(red(r.X + 2 + Pad, r.Y + 1 + Pad), 60);
  EXPECT_FLOAT_EQ(r.UVMin.x, r.X / 64.0f);
  EXPECT_FLOAT_EQ(r.UVMax.y, (r.Y + 2) / 64.0f);
}

TEST(AtlasTest, APageGrowsByEighthsAndEveryPlacedPictureKeepsItsPixels) {
  UIAtlas atlas(128, 512, 1);
  std::vector<std::pair<int, int>> grown;
  atlas.PageGrown = [&](const Texture&, int from, int to) { grown.emplace_back(from, to); };
  const Texture& page = *atlas.Pages()[0];
  EXPECT_EQ(page.Height(), 128) << "a quarter of the rows to begin with";
  const Vector2 whiteUV = atlas.WhiteUV();

  // Pictures whose every pixel differs, each taller than what is left.
  const auto picture = [](int w, int h, int seed) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
      rgba[i] = static_cast<std::uint8_t>((i * 7 + seed) % 251);
    return rgba;
  };
  const struct { int W, H; } sizes[] = {{120, 100}, {60, 60}, {20, 300}};
  std::vector<std::vector<std::uint8_t>> sources;
  std::vector<AtlasRegion> regions{atlas.White()};
  for (const auto& size : sizes) {
    sources.push_back(picture(size.W, size.H, static_cast<int>(sources.size())));
    regions.push_back(atlas.Add(size.W, size.H, sources.back().data()));
  }
  // 120 x 100 fits the first 128 rows; 60 x 60 needs one step more; 20 x 300 four more at once.
  EXPECT_EQ(grown, (std::vector<std::pair<int, int>>{{128, 192}, {192, 448}}));
  EXPECT_EQ(page.Height(), 448);
  ASSERT_EQ(page.Pixels().size(), std::size_t{128} * 448 * 4);
  ExpectDisjointAndInside(atlas, regions);
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const AtlasRegion& r = regions[k + 1];
    for (int y = 0; y < r.Height; ++y)
      for (int x = 0; x < r.Width; ++x)
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(page.Pixels()[((r.Y + y) * 128 + r.X + x) * 4 + c],
                    sources[k][(y * r.Width + x) * 4 + c])
              << "picture " << k << " at " << x << "," << y;
  }
  EXPECT_EQ(page.Pixels()[(440 * 128 + 127) * 4 + 3], 0) << "new rows are clear";
  EXPECT_FLOAT_EQ(atlas.WhiteUV().y * 448, whiteUV.y * 128) << "the white block's v follows";
  EXPECT_FALSE(atlas.Add(4, 600, sources[0].data()).IsValid()) << "taller than a page grows";
}

TEST(AtlasTest, ANearlyFullPageGrowsAheadOnlyOnceNothingWasPlacedForAWhile) {
  UIAtlas atlas(128, 512, 1);
  std::vector<std::pair<int, int>> grown;
  atlas.PageGrown = [&](const Texture&, int from, int to) { grown.emplace_back(from, to); };
  const Texture& page = *atlas.Pages()[0];
  const auto block = Solid(120, 106, 200);
  const AtlasRegion region = atlas.Add(120, 106, block.data());
  ASSERT_GE(atlas.UsedRows(0), 128 - 128 / 8) << "7/8 of the first rows are used";
  for (int frame = 0; frame < UIAtlas::QuietFrames; ++frame) {
    EXPECT_FALSE(atlas.GrowAhead()) << "a picture was placed " << frame << " flushes ago";
    atlas.Flush();
  }
  EXPECT_TRUE(atlas.GrowAhead());
  EXPECT_EQ(grown, (std::vector<std::pair<int, int>>{{128, 192}}));
  EXPECT_EQ(page.Pixels()[((region.Y + 50) * 128 + region.X + 60) * 4], 200) << "pixels stay";
  atlas.Flush();
  EXPECT_FALSE(atlas.GrowAhead()) << "the grown page is not 7/8 used";
  const auto next = Solid(120, 50, 9);
  EXPECT_TRUE(atlas.Add(120, 50, next.data()).IsValid());
  EXPECT_EQ(grown.size(), 1u) << "the next picture found its room made already";

  UIAtlas roomy(128, 512, 1);
  for (int frame = 0; frame < 3 * UIAtlas::QuietFrames; ++frame) roomy.Flush();
  EXPECT_FALSE(roomy.GrowAhead()) << "a page with room left keeps its rows";
  EXPECT_EQ(roomy.Pages()[0]->Height(), 128);
}

TEST(AtlasTest, AFullPageSpillsToTheNextAndAFullAtlasRefusesWithoutHarm) {
  UIAtlas atlas(64, 64, 2);
  const auto block = Solid(28, 28, 255);  // 32 x 32 with its ring: four to a page
  std::vector<AtlasRegion> regions;
  for (int i = 0; i < 6; ++i) regions.push_back(atlas.Add(28, 28, block.data()));
  ASSERT_EQ(atlas.Pages().size(), 2u);
  ExpectDisjointAndInside(atlas, regions);
  EXPECT_EQ(regions[1].Page, atlas.Pages()[0]);
  EXPECT_EQ(regions[2].Page, atlas.Pages()[1]) << "the white block cost the first page two";

  const AtlasRegion refused = atlas.Add(28, 28, block.data());
  EXPECT_FALSE(refused.IsValid());
  EXPECT_FALSE(atlas.Add(100, 4, block.data()).IsValid()) << "wider than a page";
  EXPECT_FALSE(atlas.Add(0, 4, block.data()).IsValid());
  // Small pictures still find the gaps that are left.
  const auto dot = Solid(2, 2, 255);
  regions.push_back(atlas.Add(2, 2, dot.data()));
  ExpectDisjointAndInside(atlas, regions);
}

TEST(AtlasTest, TheSkylineFillsTheGapBesideATallPicture) {
  // A tall picture then short ones: a shelf packer opens a shelf as tall as the first; the
  // skyline sets the short ones beside it and above each other.
  UIAtlas atlas(128, 128, 1);
  const auto tall = Solid(40, 100, 255), small = Solid(20, 20, 255);
  std::vector<AtlasRegion> regions{atlas.White(), atlas.Add(40, 100, tall.data())};
  for (int i = 0; i < 12; ++i) regions.push_back(atlas.Add(20, 20, small.data()));
  ExpectDisjointAndInside(atlas, regions);
  EXPECT_EQ(atlas.UsedRows(0), 104) << "short pictures went beside the tall one";
}

/// The outline's growth as first written: every pixel weighs each disc neighbour one by one.
std::vector<std::uint8_t> OutlineByEveryNeighbour(const GlyphBitmap& glyph, int pad) {
  const int w = glyph.Width + 2 * pad, h = glyph.Height + 2 * pad;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float best = 0;
      for (int dy = -pad; dy <= pad; ++dy)
        for (int dx = -pad; dx <= pad; ++dx) {
          const int sx = x - pad + dx, sy = y - pad + dy;
          if (sx < 0 || sy < 0 || sx >= glyph.Width || sy >= glyph.Height) continue;
          const float k =
              std::clamp(pad + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
          best =
              std::max(best, k * glyph.Coverage[static_cast<std::size_t>(sy) * glyph.Width + sx]);
        }
      out[static_cast<std::size_t>(y) * w + x] =
          static_cast<std::uint8_t>(std::min(best + 0.5f, 255.0f));
    }
  return out;
}

TEST(AtlasTest, OutlinesGrowEveryGlyphAsWeighingEachNeighbourWould) {
  ASSERT_TRUE(Font::Default()->IsValid());
  struct Case {
    char32_t code;
    int pixels, pad;
  };
  const Case cases[] = {{U'W', 24, 2}, {U'g', 64, 4}, {U'@', 120, 9}, {U'i', 6, 1}, {U'8', 48, 31}};
  std::vector<std::uint8_t> grown;
  for (const Case& c : cases) {
    GlyphBitmap glyph;
    ASSERT_TRUE(Font::Default()->Rasterize(c.code, c.pixels, glyph));
    OutlineCoverage(glyph, c.pad, grown);
    EXPECT_EQ(grown, OutlineByEveryNeighbour(glyph, c.pad)) << c.pixels << " px, pad " << c.pad;
  }
  // Speckled coverage, so the disc's soft rim decides many pixels.
  GlyphBitmap noise;
  noise.Width = 23;
  noise.Height = 17;
  std::mt19937 random(7);
  for (int i = 0; i < noise.Width * noise.Height; ++i)
    noise.Coverage.push_back(random() % 3 == 0 ? static_cast<std::uint8_t>(random() % 256) : 0);
  for (int pad : {1, 3, 6}) {
    OutlineCoverage(noise, pad, grown);
    EXPECT_EQ(grown, OutlineByEveryNeighbour(noise, pad)) << "noise, pad " << pad;
  }
}

TEST(SpriteScaleTest, SpritesAreMadeAtTheScreensPixelsWithinTheirRange) {
  const struct {
    Vector2 Screen;
    float Scale;
  } cases[] = {
      {{540, 960}, 0.5f},              // a unit covers half a pixel
      {{1080, 1920}, 1.0f},            // the reference canvas
      {{1536, 2048}, 1536.0f / 1080},  // a tablet: the wider of the two fits wins
      {{720, 2400}, 1.25f},            // a tall phone: its height
      {{2160, 3840}, 2.0f},            // never above two pixels a unit
      {{4000, 8000}, 2.0f},
      {{270, 480}, 0.5f},  // nor below half a pixel
      {{0, 0}, 2.0f},      // no screen: the reference's full resolution
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(SpriteScaleForScreen(c.Screen), c.Scale) << c.Screen.x << "x" << c.Screen.y;
}

TEST(SpriteScaleTest, LibrarySpritesCoverTheSameUnitsAtAnyScale) {
  for (float scale : {0.5f, 1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    UIAtlas atlas(512, 512, 1, scale);
    SpriteLibrary sprites(atlas);
    const auto rounded = sprites.RoundedRect(20);
    ASSERT_TRUE(rounded);
    EXPECT_FLOAT_EQ(rounded->PixelsPerUnit, scale);
    // The border holds the corner (radius 20 units) plus one pixel.
    EXPECT_NEAR(rounded->BorderLeft / rounded->PixelsPerUnit, 20.0f, 1.0f / scale + 0.01f);
    const auto icon = sprites.Icon(EIcon::GEAR);  // 64 units square
    ASSERT_TRUE(icon);
    EXPECT_FLOAT_EQ(icon->PixelRect().Width, 64 * scale);
    EXPECT_EQ(sprites.Icon(EIcon::GEAR), icon) << "one shared sprite per shape";
  }
}

TEST(SpriteScaleTest, TheInterfaceAtlasIsMadeForTheScreenAtStartUp) {
  const struct {
    int Width, Height;
    float Scale;
    int Side;
  } cases[] = {{540, 960, 0.5f, 1024}, {1080, 1920, 1.0f, 2048}, {720, 1280, 720.0f / 1080, 2048}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    Scene scene;
    Input input;
    input.SetScreenSize(c.Width, c.Height);
    UISystem ui(scene, input);
    EXPECT_FLOAT_EQ(ui.Atlas().SpritePixelsPerUnit(), c.Scale);
    EXPECT_EQ(ui.Atlas().PageWidth(), c.Side);
    EXPECT_EQ(ui.Atlas().PageHeight(), c.Side);
    EXPECT_FLOAT_EQ(ui.Sprites().Circle(40)->PixelsPerUnit, c.Scale);
  }
}

}  // namespace
