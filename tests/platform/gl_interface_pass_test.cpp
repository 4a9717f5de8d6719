// Which quad after a backdrop blur the blur's composite may lay itself: only a plain rectangle over
// exactly the blur's pixels, whatever else the batch holds. No display needed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_state.h"

namespace {

constexpr gl::PixelBox kBox{10, 20, 110, 100};

/// A batch whose first quad covers the box as the interface's mesh builder emits it (bottom left,
/// top left, top right, bottom right; two triangles along a diagonal), then a small quad more.
struct CoverFixture {
  UIDrawList list;
  UIBatch batch;
  std::shared_ptr<Texture> picture;

  CoverFixture() {
    const Color tint(0.02f, 0.04f, 0.09f, 0.75f);
    list.Vertices = {{{10, 20}, {0, 0}, tint},   {{10, 100}, {0, 1}, tint},
                     {{110, 100}, {1, 1}, tint}, {{110, 20}, {1, 0}, tint},
                     {{40, 40}, {0, 0}, tint},   {{40, 50}, {0, 1}, tint},
                     {{50, 50}, {1, 1}, tint},   {{50, 40}, {1, 0}, tint}};
    list.Indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    batch.FirstIndex = 0;
    batch.IndexCount = 12;
  }
  /// Draws the quad from a 4 x 4 picture, white but for its right column, at texel `uv` of it.
  void Textured(Vector2 uv) {
    picture = std::make_shared<Texture>(4, 4, Color::White());
    for (int y = 0; y < 4; ++y) picture->SetPixel(3, y, Color(1, 0, 0, 0.5f));
    batch.Image = picture.get();
    for (int k = 0; k < 4; ++k) list.Vertices[k].UV = uv;
  }
};

struct CoverCase {
  std::string name;
  std::function<void(CoverFixture&)> change;
  bool laid;
};

TEST(PlainCoverTest, OnlyAPlainRectangleOverExactlyTheBlursPixelsIsLaidByTheBlur) {
  const Color tint(0.02f, 0.04f, 0.09f, 0.75f);
  const std::vector<CoverCase> cases = {
      {"the mesh builder's quad, untextured", [](CoverFixture&) {}, true},
      {"corners off by less than half a pixel cover the same pixels",
       [](CoverFixture& f) {
         f.list.Vertices[0].Position = {9.6f, 20.4f};
         f.list.Vertices[2].Position = {110.3f, 99.7f};
       },
       true},
      {"a corner a pixel short leaves a column out",
       [](CoverFixture& f) {
         f.list.Vertices[2].Position = {109, 100};
       },
       false},
      {"a quad over another rectangle",
       [](CoverFixture& f) {
         for (int k = 0; k < 4; ++k) f.list.Vertices[k].Position.x += 20;
       },
       false},
      {"two triangles on one edge overlap and leave a corner bare",
       [](CoverFixture& f) { f.list.Indices[3] = 0, f.list.Indices[4] = 1, f.list.Indices[5] = 3; },
       false},
      {"a triangle twice over covers half",
       [](CoverFixture& f) { f.list.Indices[3] = 0, f.list.Indices[4] = 1, f.list.Indices[5] = 2; },
       false},
      {"a gradient is not one colour", [](CoverFixture& f) { f.list.Vertices[1].Tint.a = 0.5f; },
       false},
      {"clipped within the box",
       [](CoverFixture& f) {
         f.batch.Clipped = true;
         f.batch.Clip = {10, 20, 50, 80};
       },
       false},
      {"clipped around the box",
       [](CoverFixture& f) {
         f.batch.Clipped = true;
         f.batch.Clip = {0, 0, 200, 200};
       },
       true},
      {"one texel of a picture tints the colour",
       [](CoverFixture& f) {
         f.Textured({0.25f, 0.5f});
       },
       true},
      {"a texel whose bilinear neighbour differs",
       [](CoverFixture& f) {
         f.Textured({0.75f, 0.5f});
       },
       false},
      {"the picture's texels spread over the quad",
       [](CoverFixture& f) {
         f.Textured({0.25f, 0.5f});
         f.list.Vertices[2].UV = {0.9f, 0.9f};
       },
       false},
      {"a blur batch", [](CoverFixture& f) { f.batch.Kind = UIDrawCommand::EKind::BACKDROP_BLUR; },
       false},
      {"a batch shorter than a quad", [](CoverFixture& f) { f.batch.IndexCount = 3; }, false},
  };
  for (const CoverCase& c : cases) {
    CoverFixture f;
    c.change(f);
    Color colour = Color::Clear();
    EXPECT_EQ(gl::PlainCoverColour(f.list, f.batch, kBox, colour), c.laid) << c.name;
    if (c.laid) {
      EXPECT_EQ(colour, tint) << c.name;
    }
  }
}

TEST(PlainCoverTest, ThePicturesTexelColoursTheCoverAsTheInterfaceProgramWould) {
  CoverFixture f;
  f.Textured({0.25f, 0.5f});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) f.picture->SetPixel(x, y, Color(1, 0.6f, 0.2f, 0.4f));
  Color colour;
  ASSERT_TRUE(gl::PlainCoverColour(f.list, f.batch, kBox, colour));
  EXPECT_NEAR(colour.r, 0.02f, 1e-4f) << "texture times tint";
  EXPECT_NEAR(colour.g, 0.04f * 0.6f, 1e-3f);
  EXPECT_NEAR(colour.a, 0.75f * 0.4f, 1e-3f);

  f.batch.AlphaOnlyTexture = true;  // glyph pages: the texel's alpha masks the tint
  ASSERT_TRUE(gl::PlainCoverColour(f.list, f.batch, kBox, colour));
  EXPECT_NEAR(colour.g, 0.04f, 1e-4f);
  EXPECT_NEAR(colour.a, 0.75f * 0.4f, 1e-3f);

  RenderTexture film(4, 4);  // its pixels live on the GPU: nothing to judge the colour by
  f.batch.Image = &film;
  EXPECT_FALSE(gl::PlainCoverColour(f.list, f.batch, kBox, colour));
}

}  // namespace
