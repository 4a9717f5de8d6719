#include "platform/ui/atlas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/log.h"

namespace {
constexpr int Padding = 2;  // pixels around every region (edge-extended or transparent)

/// A page whose height grows by rows added on top: rows are stored from the bottom up, so every
/// pixel already written stays where it is.
class AtlasPage : public Texture {
 public:
  /// Room for `maxHeight` rows is taken at once (memory that is not written is not used), so the
  /// page grows without moving its pixels.
  AtlasPage(int width, int height, int maxHeight) : Texture(width, 0) {
    Mipmaps = false;  // drawn at about its own size
    pixels.reserve(static_cast<std::size_t>(width) * std::max(height, maxHeight) * 4);
    Grow(height);
  }
  void Grow(int rows) {
    if (rows <= height) return;
    // The new rows are white and clear, as the page was made: one such row, copied into each.
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(width) * 4, 255);
    for (std::size_t alpha = 3; alpha < clear.size(); alpha += 4) clear[alpha] = 0;
    pixels.reserve(clear.size() * rows);
    for (int row = height; row < rows; ++row)
      pixels.insert(pixels.end(), clear.begin(), clear.end());
    height = rows;
  }
};
}  // namespace

// A sprite scale that is not finite or not positive falls back to 2. The solid white block is
// added first, so it sits on page 0.
UIAtlas::UIAtlas(int width, int height, int maximum, float spriteScale)
    : pageWidth(width),
      pageHeight(height),
      maxPages(maximum),
      spritePixelsPerUnit(std::isfinite(spriteScale) && spriteScale > 0 ? spriteScale : 2.0f) {
  assert(width >= 64 && height >= 64 && maximum >= 1 &&
         "UIAtlas needs pages of at least 64 x 64 pixels and at least one page");
  std::uint8_t solid[8 * 8 * 4];
  std::fill(std::begin(solid), std::end(solid), std::uint8_t{255});
  white = Add(8, 8, solid);
}

// Tries the block's left edge at the start of each span; `span` and `y` are written only on
// success. On a 64-wide page with a 12 x 12 block at the left, a 20 x 20 block at x 0 would rest
// on 12, top out at 32 and waste 8 * 12 = 96 pixels; at x 12 it tops out at 20 with no waste, so x
// 12 wins.
bool UIAtlas::FindPlace(const PageSpace& s, int w, int h, std::size_t& span, int& y) const {
  int bestTop = pageHeight + 1, bestWaste = 0;
  bool found = false;
  for (std::size_t i = 0; i < s.Skyline.size(); ++i) {
    const int left = s.Skyline[i].X;
    // Spans run from left to right, so once one start is too far right all later ones are too.
    if (left + w > pageWidth) break;
    // The block rests on the highest span under it; the gaps below it are wasted.
    int rest = 0;
    for (std::size_t j = i; j < s.Skyline.size() && s.Skyline[j].X < left + w; ++j)
      rest = std::max(rest, s.Skyline[j].Y);
    if (rest + h > pageHeight) continue;
    int waste = 0;
    for (std::size_t j = i; j < s.Skyline.size() && s.Skyline[j].X < left + w; ++j) {
      const int overlap =
          std::min(s.Skyline[j].X + s.Skyline[j].Width, left + w) - std::max(s.Skyline[j].X, left);
      waste += overlap * (rest - s.Skyline[j].Y);
    }
    // Lowest top first (keeps the page's used rows low), then the least space lost beneath.
    if (!found || rest + h < bestTop || (rest + h == bestTop && waste < bestWaste)) {
      found = true;
      bestTop = rest + h;
      bestWaste = waste;
      span = i;
      y = rest;
    }
  }
  return found;
}

// Keeps the spans sorted, without gaps and covering the page width. A 12-wide block with top 12 on
// a fresh 64-wide page turns {0, 0, 64} into {0, 12, 12} and {12, 0, 52}. Only the top edge is
// recorded, so gaps under a block are never filled later.
void UIAtlas::RaiseSkyline(PageSpace& s, std::size_t span, int w, int top) {
  const int left = s.Skyline[span].X, right = left + w;
  // Spans wholly under the block go; one that reaches past its right edge is cut short.
  std::size_t end = span;
  while (end < s.Skyline.size() && s.Skyline[end].X + s.Skyline[end].Width <= right) ++end;
  if (end < s.Skyline.size() && s.Skyline[end].X < right) {
    s.Skyline[end].Width -= right - s.Skyline[end].X;
    s.Skyline[end].X = right;
  }
  s.Skyline.erase(s.Skyline.begin() + static_cast<std::ptrdiff_t>(span),
                  s.Skyline.begin() + static_cast<std::ptrdiff_t>(end));
  s.Skyline.insert(s.Skyline.begin() + static_cast<std::ptrdiff_t>(span), Span{left, top, w});
  // Neighbours at the same height become one span, so the skyline stays short.
  for (std::size_t i = 0; i + 1 < s.Skyline.size();) {
    // After a merge `i` stays put, because the widened span may also match its next neighbour.
    if (s.Skyline[i].Y == s.Skyline[i + 1].Y) {
      s.Skyline[i].Width += s.Skyline[i + 1].Width;
      s.Skyline.erase(s.Skyline.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else {
      ++i;
    }
  }
}

bool UIAtlas::Allocate(int width, int height, int& page, int& x, int& y) {
  const int w = width + 2 * Padding, h = height + 2 * Padding;
  if (w > pageWidth || h > pageHeight) return false;
  for (std::size_t p = 0;; ++p) {
    if (p == pages.size()) {
      if (static_cast<int>(pages.size()) >= maxPages) return false;
      const int firstRows = std::min(pageHeight, std::max(64, pageHeight / 4));
      pages.push_back(std::make_shared<AtlasPage>(pageWidth, firstRows, pageHeight));
      space.emplace_back();
      space.back().Skyline.push_back({0, 0, pageWidth});
      space.back().Touch(0, firstRows);  // uploaded whole the first time
    }
    PageSpace& s = space[p];
    std::size_t span = 0;
    int top = 0;
    if (!FindPlace(s, w, h, span, top)) continue;
    if (top + h > pages[p]->Height()) GrowPage(p, top + h);
    page = static_cast<int>(p);
    x = s.Skyline[span].X + Padding;
    y = top + Padding;
    RaiseSkyline(s, span, w, top + h);
    s.UsedHeight = std::max(s.UsedHeight, top + h);
    s.UsedPixels += static_cast<std::size_t>(w) * h;
    s.Touch(top, h);
    quietFlushes = 0;
    return true;
  }
}

void UIAtlas::GrowPage(std::size_t page, int rows) {
  Texture& texture = *pages[page];
  const int oldHeight = texture.Height();
  int newHeight = oldHeight;
  while (newHeight < rows) newHeight += GrowthStep();
  newHeight = std::min(newHeight, pageHeight);
  static_cast<AtlasPage&>(texture).Grow(newHeight);
  space[page].Touch(0, newHeight);  // a new size is uploaded whole
  // Texture coordinates are fractions of the height: the ones kept here are made anew.
  const auto renormalise = [&](AtlasRegion& r) {
    if (r.Page.get() == &texture) r = RegionAt(static_cast<int>(page), r.X, r.Y, r.Width, r.Height);
  };
  renormalise(white);
  for (auto& [key, glyph] : glyphs) renormalise(glyph.Region);
  if (PageGrown) PageGrown(texture, oldHeight, newHeight);
}

AtlasRegion UIAtlas::RegionAt(int page, int x, int y, int width, int height) const {
  AtlasRegion r;
  r.Page = pages[page];
  r.X = x;
  r.Y = y;
  r.Width = width;
  r.Height = height;
  const float w = static_cast<float>(pageWidth), h = static_cast<float>(r.Page->Height());
  r.UVMin = {x / w, y / h};
  r.UVMax = {(x + width) / w, (y + height) / h};
  return r;
}

// `rgba` must hold width * height * 4 bytes, with its first row going to the lowest y. An empty
// region comes back for a size of zero or less, silently, or when no place is found, which is
// logged once; Glyph shares that flag.
AtlasRegion UIAtlas::Add(int width, int height, const std::uint8_t* rgba) {
  int page = 0, x = 0, y = 0;
  if (width <= 0 || height <= 0 || !Allocate(width, height, page, x, y)) {
    if (!reportedFull && width > 0 && height > 0)
      Debug::LogWarning("UI atlas full (" + std::to_string(maxPages) + " pages): a " +
                        std::to_string(width) + "x" + std::to_string(height) +
                        " picture was not added; it and later ones are not drawn");
    reportedFull = reportedFull || (width > 0 && height > 0);
    return {};
  }
  std::vector<std::uint8_t>& pixels = pages[page]->Pixels();
  // Destination rows include the padding ring, filled with the nearest edge pixel.
  for (int row = -Padding; row < height + Padding; ++row) {
    // For height 8, rows -2 to 9 read source rows 0, 0, 0 to 7, 7, 7, so filtering at the border
    // blends the picture with its own edge colour and not a neighbour's.
    const int sourceRow = std::clamp(row, 0, height - 1);
    for (int col = -Padding; col < width + Padding; ++col) {
      const int sourceCol = std::clamp(col, 0, width - 1);
      const std::uint8_t* from =
          rgba + (static_cast<std::size_t>(sourceRow) * width + sourceCol) * 4;
      std::uint8_t* to = &pixels[(static_cast<std::size_t>(y + row) * pageWidth + (x + col)) * 4];
      std::copy(from, from + 4, to);
    }
  }
  return RegionAt(page, x, y, width, height);
}

namespace {
/// to[i] = max(a[i], b[i]) for n bytes, sixteen at a time (`to` may be `a`).
void MaxOf(std::uint8_t* to, const std::uint8_t* a, const std::uint8_t* b, int n) {
  using Lanes = std::uint8_t __attribute__((vector_size(16)));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    Lanes x, y;
    std::memcpy(&x, a + i, 16);
    std::memcpy(&y, b + i, 16);
    x = x > y ? x : y;
    std::memcpy(to + i, &x, 16);
  }
  for (; i < n; ++i) to[i] = std::max(a[i], b[i]);
}
}  // namespace

void OutlineCoverage(const GlyphBitmap& glyph, int pad, std::vector<std::uint8_t>& out) {
  const int width = glyph.Width, height = glyph.Height;
  const int w = width + 2 * pad, h = height + 2 * pad;
  out.assign(static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0), 0);
  if (width <= 0 || height <= 0) return;
  if (pad <= 0) {
    out = glyph.Coverage;
    return;
  }
  // Disc weights: 1 inside the radius, a one-pixel soft rim, 0 outside; each pixel takes the
  // largest weight x coverage around it. Inside the disc that is the largest coverage along each
  // of its rows, found as running maxima per row and half-width and merged a whole row at a time;
  // the rim's pixels are weighed one by one, heaviest first, and only while one could still win.
  const auto weight = [pad](int dx, int dy) {
    return std::clamp(pad + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
  };
  std::vector<int> inner(2 * pad + 1);  // per dy: the half-width whose weights are all 1 (or -1)
  struct Rim {
    int dy, dx;
    float weight;
  };
  std::vector<Rim> rim;
  for (int dy = -pad; dy <= pad; ++dy) {
    int r = -1;
    while (r < pad && weight(r + 1, dy) == 1.0f) ++r;
    inner[dy + pad] = r;
    for (int dx = -pad; dx <= pad; ++dx)
      if (const float k = weight(dx, dy); k > 0 && k < 1) rim.push_back({dy, dx, k});
  }
  std::stable_sort(rim.begin(), rim.end(),
                   [](const Rim& a, const Rim& b) { return a.weight > b.weight; });

  // The coverage with an empty border of 2 pad: every neighbour of every output pixel is inside.
  const int border = 2 * pad, pw = width + 2 * border;
  std::vector<std::uint8_t> cover(static_cast<std::size_t>(pw) * (height + 2 * border), 0);
  for (int y = 0; y < height; ++y)
    std::copy_n(&glyph.Coverage[static_cast<std::size_t>(y) * width], width,
                &cover[static_cast<std::size_t>(y + border) * pw + border]);
  // A rim pixel's part as the byte it would make, for every coverage: rounding is monotonic, so
  // the largest byte is the byte of the largest weighed coverage.
  std::vector<std::ptrdiff_t> rimOffset;
  std::vector<std::uint8_t> rimBytes(rim.size() * 256);
  for (std::size_t i = 0; i < rim.size(); ++i) {
    rimOffset.push_back(static_cast<std::ptrdiff_t>(rim[i].dy) * pw + rim[i].dx);
    for (int c = 0; c < 256; ++c)
      rimBytes[i * 256 + c] =
          static_cast<std::uint8_t>(std::min(rim[i].weight * static_cast<float>(c) + 0.5f, 255.0f));
  }

  // maxima[r][y][1 + x]: the largest coverage of glyph row y over the source columns x - pad - r
  // .. x - pad + r, for output column x, with an empty column either side. A window one wider on
  // each side is the larger of two of the last one's, a column to the left and one to the right.
  // Half-width pad also tells whether a row holds any ink near x.
  const int span = w + 2;
  const std::size_t table = static_cast<std::size_t>(height) * span;
  std::vector<std::uint8_t> maxima(table * (pad + 1), 0);
  const auto tableRow = [&](int r, int y) {
    return &maxima[table * r + static_cast<std::size_t>(y) * span];
  };
  for (int y = 0; y < height; ++y) {
    std::copy_n(&glyph.Coverage[static_cast<std::size_t>(y) * width], width,
                tableRow(0, y) + 1 + pad);
    for (int r = 1; r <= pad; ++r) {
      const std::uint8_t* last = tableRow(r - 1, y);
      std::uint8_t* next = tableRow(r, y);
      MaxOf(next + 1, last, last + 2, w);
      if (r == 1) MaxOf(next + 1, next + 1, last + 1, w);  // the first also keeps its centre
    }
  }

  std::vector<std::uint8_t> solid(w), near(w);
  for (int y = 0; y < h; ++y) {
    std::fill(solid.begin(), solid.end(), 0);
    std::fill(near.begin(), near.end(), 0);
    for (int dy = -pad; dy <= pad; ++dy) {
      const int sy = y - pad + dy;
      if (sy < 0 || sy >= height) continue;
      MaxOf(near.data(), near.data(), tableRow(pad, sy) + 1, w);
      if (inner[dy + pad] >= 0)
        MaxOf(solid.data(), solid.data(), tableRow(inner[dy + pad], sy) + 1, w);
    }
    std::uint8_t* to = &out[static_cast<std::size_t>(y) * w];
    const std::uint8_t* centre = &cover[static_cast<std::size_t>(y + pad) * pw + pad];
    for (int x = 0; x < w; ++x) {
      if (solid[x] == 255 || near[x] == 0) {
        to[x] = solid[x];
        continue;
      }
      std::uint8_t best = solid[x];
      for (std::size_t i = 0; i < rim.size(); ++i) {
        const std::uint8_t* bytes = &rimBytes[i * 256];
        if (bytes[255] <= best) break;  // heaviest first: no rim pixel after this one can win
        best = std::max(best, bytes[centre[x + rimOffset[i]]]);
      }
      to[x] = best;
    }
  }
}

const AtlasGlyph* UIAtlas::Glyph(const std::shared_ptr<const Font>& font, char32_t codepoint,
                                 int pixelSize, int outlinePixels) {
  if (!font || !font->IsValid() || pixelSize <= 0) return nullptr;
  std::size_t fontIndex = 0;
  while (fontIndex < fonts.size() && fonts[fontIndex] != font) ++fontIndex;
  if (fontIndex == fonts.size()) fonts.push_back(font);
  pixelSize = std::min(pixelSize, 1023);
  outlinePixels = std::clamp(outlinePixels, 0, 31);
  const std::uint64_t key = (static_cast<std::uint64_t>(fontIndex) << 42) |
                            (static_cast<std::uint64_t>(codepoint) << 16) |
                            (static_cast<std::uint64_t>(pixelSize) << 5) |
                            static_cast<std::uint64_t>(outlinePixels);
  if (const auto it = glyphs.find(key); it != glyphs.end()) return &it->second;

  AtlasGlyph glyph;
  if (!font->Rasterize(codepoint, pixelSize, scratch)) return nullptr;
  if (scratch.Width > 0) {
    const int pad = outlinePixels;
    const int w = scratch.Width + 2 * pad, h = scratch.Height + 2 * pad;
    // Coverage, grown by a disc of `pad` pixels for outlines (soft edge one pixel wide).
    if (pad == 0)
      dilated.assign(scratch.Coverage.begin(), scratch.Coverage.end());
    else
      OutlineCoverage(scratch, pad, dilated);
    int page = 0, px = 0, py = 0;
    if (!Allocate(w, h, page, px, py)) {
      if (!reportedFull)
        Debug::LogWarning("UI atlas full (" + std::to_string(maxPages) + " pages): glyphs at " +
                          std::to_string(pixelSize) + " px and later ones are not drawn");
      reportedFull = true;
      return &glyphs.emplace(key, glyph).first->second;  // remembered blank: no retry each frame
    }
    std::vector<std::uint8_t>& pixels = pages[page]->Pixels();
    for (int row = 0; row < h; ++row) {
      const std::uint8_t* from =
          &dilated[static_cast<std::size_t>(h - 1 - row) * w];  // top-down to bottom-up
      std::uint8_t* to = &pixels[(static_cast<std::size_t>(py + row) * pageWidth + px) * 4];
      for (int col = 0; col < w; ++col) {
        to[col * 4 + 0] = to[col * 4 + 1] = to[col * 4 + 2] = 255;
        to[col * 4 + 3] = from[col];
      }
    }
    glyph.Region = RegionAt(page, px, py, w, h);
    glyph.Left = scratch.Left - pad;
    glyph.Top = scratch.Top + pad;
  }
  return &glyphs.emplace(key, glyph).first->second;
}

bool UIAtlas::GrowAhead() {
  if (quietFlushes < QuietFrames) return false;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const int rows = pages[p]->Height();
    if (rows < pageHeight && space[p].UsedHeight >= rows - rows / 8) {
      GrowPage(p, rows + 1);
      return true;
    }
  }
  return false;
}

void UIAtlas::Flush() {
  ++quietFlushes;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    PageSpace& s = space[p];
    if (s.DirtyEnd <= s.DirtyFirst) continue;
    pages[p]->ApplyRows(s.DirtyFirst, s.DirtyEnd - s.DirtyFirst);
    s.DirtyFirst = s.DirtyEnd = 0;
  }
}
