// The UI atlas: pages of RGBA textures into which glyphs, code-made sprites and a white block for
// plain quads are packed, so most of the interface draws from one texture in one draw call.
// Owned by the UI system (one per scene); filled while the draw list is built (frame step 7) and
// when sprites are made. Pixels are white with the shape in alpha, so vertex colours tint them.
// Regions are never freed, so each page is packed by a skyline (bottom-left): the lowest place a
// picture fits, on the outline of what is already there. Budget: one page holds the game's glyphs
// and sprites, so the interface draws from one texture; a second page is the overflow. Pages have
// no mipmaps and upload only the rows that changed.
// A page starts with a quarter of its rows and grows by an eighth of them at a time when a picture
// needs more (up to the page height given): rows never move, so every placed picture keeps its
// pixels, and the atlas re-normalises the texture coordinates it keeps; what already went into a
// draw list is told through PageGrown. The new rows are written at once, and their memory's first
// touch is most of a growth's cost (2 MB for a step of a 2048-wide page: about 1 ms), so a page
// whose rows are 7/8 used grows ahead of need in a frame where the interface is at rest
// (GrowAhead), not in the busy frame whose picture finds no room (a screen opening, the first frame
// of a shot); steps of an eighth keep both that frame and the rows never used small.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/texture.h"
#include "platform/ui/font.h"

/// A rectangle of one page: pixels and normalised texture coordinates (v up).
struct AtlasRegion {
  std::shared_ptr<Texture> Page;  // null: nothing was allocated
  int X = 0, Y = 0, Width = 0, Height = 0;
  Vector2 UVMin, UVMax;
  bool IsValid() const { return Page != nullptr; }
};

/// A glyph picture in the atlas with its placement, in raster pixels.
struct AtlasGlyph {
  AtlasRegion Region;  // invalid for a blank glyph
  int Left = 0;        // from the pen to the picture's left edge
  int Top = 0;         // from the baseline up to the picture's top edge
};

/// The coverage of `glyph` grown by a disc of `pad` pixels for an outline (a soft rim one pixel
/// wide): (Width + 2 pad) x (Height + 2 pad) bytes, rows in the glyph's order.
void OutlineCoverage(const GlyphBitmap& glyph, int pad, std::vector<std::uint8_t>& out);

class UIAtlas {
 public:
  /// Sprites packed here are made at `spritePixelsPerUnit` texture pixels per canvas unit (2 is
  /// the 1080 x 1920 reference canvas's own resolution with room for a 2x screen). Pages are
  /// `pageWidth` wide and grow to at most `pageHeight` rows.
  explicit UIAtlas(int pageWidth = 2048, int pageHeight = 2048, int maxPages = 2,
                   float spritePixelsPerUnit = 2);
  UIAtlas(const UIAtlas&) = delete;
  UIAtlas& operator=(const UIAtlas&) = delete;

  /// Copies a `width` x `height` RGBA8 picture (rows from the bottom up) into a page; its edge
  /// pixels are repeated into the padding so filtering never bleeds. Invalid when the atlas is
  /// full. Its texture coordinates hold until the page next grows: keep the pixel rectangle.
  AtlasRegion Add(int width, int height, const std::uint8_t* rgba);
  /// The glyph of `codepoint` at `pixelSize` px, grown by `outlinePixels` (a dilated outline
  /// picture) when above 0; rasterised on first use. Null when the font is invalid or the atlas
  /// full.
  const AtlasGlyph* Glyph(const std::shared_ptr<const Font>& font, char32_t codepoint,
                          int pixelSize, int outlinePixels = 0);

  /// A solid white block on the first page; plain quads sample its centre.
  const AtlasRegion& White() const { return white; }
  Vector2 WhiteUV() const { return (white.UVMin + white.UVMax) * 0.5f; }

  /// Marks the rows of each page changed since the last call so the renderer uploads them once
  /// (frame step 7).
  void Flush();
  /// Grows one page whose used rows reach 7/8 of its rows to its next size, when nothing was
  /// placed during the last QuietFrames flushes (the interface at rest); true when one grew. Called
  /// once a frame before the draw list is made, so its blocks take the new coordinates at once.
  bool GrowAhead();
  static constexpr int QuietFrames = 8;
  const std::vector<std::shared_ptr<Texture>>& Pages() const { return pages; }
  std::size_t GlyphCount() const { return glyphs.size(); }
  /// Rows of `page` that hold regions so far (for the benchmarks' figures); 0 for no such page.
  int UsedRows(std::size_t page) const { return page < space.size() ? space[page].UsedHeight : 0; }
  /// Pixels of `page` taken by regions with their padding; 0 for no such page.
  std::size_t UsedPixels(std::size_t page) const {
    return page < space.size() ? space[page].UsedPixels : 0;
  }
  /// Texture pixels per canvas unit for the sprites made into this atlas.
  float SpritePixelsPerUnit() const { return spritePixelsPerUnit; }
  int PageWidth() const { return pageWidth; }
  /// The most rows a page grows to (each page's texture has the rows it has grown to so far).
  int PageHeight() const { return pageHeight; }

  /// Rows a page grows by at a time: an eighth of its most.
  int GrowthStep() const { return std::max(64, pageHeight / 8); }

  /// Called when `page` grows from `oldHeight` to `newHeight` rows, before the picture that needed
  /// the room is placed: texture coordinates taken from the page before then have their v scaled
  /// by oldHeight / newHeight to show the same pixels.
  std::function<void(const Texture& page, int oldHeight, int newHeight)> PageGrown;

 private:
  /// A run of the skyline: columns X..X+Width-1 are taken up to row Y (exclusive).
  struct Span {
    int X = 0, Y = 0, Width = 0;
  };
  struct PageSpace {
    std::vector<Span> Skyline;  // left to right, covering the page's width
    int UsedHeight = 0;
    std::size_t UsedPixels = 0;
    int DirtyFirst = 0, DirtyEnd = 0;  // rows written since the last Flush
    void Touch(int y, int height) {
      DirtyFirst = DirtyEnd > DirtyFirst ? std::min(DirtyFirst, y) : y;
      DirtyEnd = std::max(DirtyEnd, y + height);
    }
  };
  bool Allocate(int width, int height, int& page, int& x, int& y);
  /// The lowest place on `s` for a `w` x `h` block: its left span and row; false when none fits.
  bool FindPlace(const PageSpace& s, int w, int h, std::size_t& span, int& y) const;
  static void RaiseSkyline(PageSpace& s, std::size_t span, int w, int top);
  /// Grows page `page` by steps until it holds rows below `rows`.
  void GrowPage(std::size_t page, int rows);
  AtlasRegion RegionAt(int page, int x, int y, int width, int height) const;

  int pageWidth, pageHeight;
  int maxPages;
  float spritePixelsPerUnit;
  std::vector<std::shared_ptr<Texture>> pages;
  std::vector<PageSpace> space;
  std::vector<std::shared_ptr<const Font>> fonts;  // kept alive: glyph keys use their index
  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs;
  AtlasRegion white;
  GlyphBitmap scratch;
  std::vector<std::uint8_t> dilated;
  bool reportedFull = false;
  int quietFlushes = 0;  // flushes since a picture was last placed
};
