/*
 * Renders a line of text into a texture as inked letters with a soft outline. SetText skips
 * repeats and hands new text to Draw, which picks a font size, rasterizes the glyphs into one
 * coverage grid and has DiscMaximum thicken that grid by the border width. Letters and thickened
 * shape are then blended per pixel into the picture's bytes, and Apply must come after those
 * writes. With no Picture set, nothing is drawn.
 */
#include "customisation/shirt_lettering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/font.h"

std::vector<float> DiscMaximum(const std::vector<float>& values, int width, int height,
                               int radius) {
  std::vector<float> out(values.size(), 0.0f);
  if (width <= 0 || height <= 0 || values.size() != static_cast<std::size_t>(width * height))
    return out;
  radius = std::max(radius, 0);
  // Only the box round what is above zero can change (the rest stays 0).
  int minX = width, maxX = -1, minY = height, maxY = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (values[static_cast<std::size_t>(y * width + x)] > 0) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  // With nothing above zero, maxX is still -1 and the all-zero result is already right.
  if (maxX < 0) return out;
  const int x0 = std::max(0, minX - radius), x1 = std::min(width - 1, maxX + radius);
  const int y0 = std::max(0, minY - radius), y1 = std::min(height - 1, maxY + radius);

  // The disc's half-width at each row offset: the largest s with s*s + dy*dy <= radius*radius.
  std::vector<int> halfWidth(static_cast<std::size_t>(radius) + 1);
  for (int dy = 0; dy <= radius; ++dy) {
    // The root is only a first guess, settled by the integer checks that follow. For radius 2 the
    // half-widths at offsets 0, 1 and 2 are 2, 1 and 0.
    int s = static_cast<int>(std::sqrt(static_cast<double>(radius * radius - dy * dy)));
    while (s * s + dy * dy > radius * radius) --s;
    while ((s + 1) * (s + 1) + dy * dy <= radius * radius) ++s;
    halfWidth[static_cast<std::size_t>(dy)] = s;
  }
  // span: the maximum over the row's pixels within r to either side, widened by one pixel each
  // way per step; at each width it reaches the rows at the offsets whose half-width that is.
  std::vector<float> span = values, wider(values.size(), 0.0f);
  for (int r = 0; r <= radius; ++r) {
    if (r > 0) {
      // Reads come from span and writes go to wider; writing in place would smear a value along
      // the whole row in one step. Outside the box both buffers are zero, so the swap loses
      // nothing there.
      for (int y = y0; y <= y1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y * width);
        for (int x = x0; x <= x1; ++x) {
          float m = span[row + static_cast<std::size_t>(x)];
          if (x > 0) m = std::max(m, span[row + static_cast<std::size_t>(x - 1)]);
          if (x + 1 < width) m = std::max(m, span[row + static_cast<std::size_t>(x + 1)]);
          wider[row + static_cast<std::size_t>(x)] = m;
        }
      }
      span.swap(wider);
    }
    // Each row offset is handled at exactly one r. With radius 2, r = 0 takes offsets -2 and 2, r
    // = 1 takes -1 and 1, and r = 2 takes 0.
    for (int dy = -radius; dy <= radius; ++dy) {
      if (halfWidth[static_cast<std::size_t>(std::abs(dy))] != r) continue;
      // These limits keep y + dy inside the grid as well as y inside the box.
      for (int y = std::max(y0, -dy), end = std::min(y1, height - 1 - dy); y <= end; ++y) {
        const std::size_t from = static_cast<std::size_t>((y + dy) * width),
                          to = static_cast<std::size_t>(y * width);
        for (int x = x0; x <= x1; ++x)
          out[to + static_cast<std::size_t>(x)] = std::max(
              out[to + static_cast<std::size_t>(x)], span[from + static_cast<std::size_t>(x)]);
      }
    }
  }
  return out;
}

void ShirtLettering::SetText(std::string_view value) {
  // The draws test lets the first call through even for empty text, which equals the initial
  // value, so the picture still gets cleared.
  if (value == text && draws > 0) return;
  text = std::string(value);
  Draw();
}

int ShirtLettering::InkedPixels() const {
  if (!Picture) return 0;
  int inked = 0;
  const std::vector<std::uint8_t>& pixels = Picture->Pixels();
  // Index 3 is the first pixel's alpha byte. Outline pixels can count too: the default outline
  // alpha of 0.55 is stored as 140 at full strength.
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] > 127) ++inked;
  return inked;
}

void ShirtLettering::Draw() {
  ++draws;
  if (!Picture) return;
  Texture& picture = *Picture;
  const int width = picture.Width(), height = picture.Height();
  std::vector<std::uint8_t>& pixels = picture.Pixels();
  std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
  std::shared_ptr<Font> font = Font::Default();
  std::vector<char32_t> codes;
  DecodeUtf8(text, codes);
  if (!font || !font->IsValid() || codes.empty()) {
    picture.Apply();
    return;
  }

  // The size that fits both the letter height and the picture's width.
  const int border = std::max(2, height / 24);
  const auto widthAt = [&](float size) {
    float w = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      w += font->Advance(codes[i], size);
      if (i + 1 < codes.size()) w += font->Kerning(codes[i], codes[i + 1], size);
    }
    return w;
  };
  float size = static_cast<float>(height) * LetterHeight /
               std::max(0.01f, (font->Ascent(1) + font->Descent(1)) * 0.8f);
  const float room = static_cast<float>(width - 2 * border);
  // Width is taken to grow in proportion to size, so one scaling is enough: text 400 wide in a
  // room of 300 gets three quarters of the size.
  if (const float w = widthAt(size); w > room) size *= room / w;
  const int pixelSize = std::max(4, static_cast<int>(size));

  // Coverage of the whole line, then ink with a soft outline around it.
  std::vector<float> coverage(static_cast<std::size_t>(width * height), 0.0f);
  // Measured again at the whole-number size, because that is the one drawn.
  float pen = (static_cast<float>(width) - widthAt(static_cast<float>(pixelSize))) * 0.5f;
  const float ascent = font->Ascent(static_cast<float>(pixelSize));
  const float lineHeight = ascent + font->Descent(static_cast<float>(pixelSize));
  const float baseline = (static_cast<float>(height) - lineHeight) * 0.5f + ascent;  // from top
  GlyphBitmap glyph;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (font->Rasterize(codes[i], pixelSize, glyph)) {
      const int left = static_cast<int>(std::lround(pen)) + glyph.Left;
      const int top = static_cast<int>(std::lround(baseline)) - glyph.Top;
      for (int gy = 0; gy < glyph.Height; ++gy)
        for (int gx = 0; gx < glyph.Width; ++gx) {
          const int x = left + gx, yFromTop = top + gy;
          if (x < 0 || x >= width || yFromTop < 0 || yFromTop >= height) continue;
          const float c = glyph.Coverage[static_cast<std::size_t>(gy * glyph.Width + gx)] / 255.0f;
          // Glyph rows count from the top and the picture's rows from the bottom, hence the flip.
          // Keeping the larger coverage stops overlapping glyphs from adding up past 1.
          float& cell = coverage[static_cast<std::size_t>((height - 1 - yFromTop) * width + x)];
          cell = std::max(cell, c);
        }
    }
    // The pen moves even when a glyph gave no bitmap, so that character still takes up its width.
    pen += font->Advance(codes[i], static_cast<float>(pixelSize));
    if (i + 1 < codes.size())
      pen += font->Kerning(codes[i], codes[i + 1], static_cast<float>(pixelSize));
  }
  const std::vector<float> ring = DiscMaximum(coverage, width, height, border);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * width + x);
      const float ink = coverage[at];
      // The outline shows only where ink is partial or absent. With ink 0.5, ring 1, opaque Ink
      // and the default Outline, it adds 0.275, total alpha is 0.775 and the ink's colour weight
      // about 0.65.
      const float outlineAlpha = ring[at] * Outline.a * (1 - ink);
      const float alpha = ink * Ink.a + outlineAlpha;
      if (alpha <= 0) continue;
      const Color c = Color::Lerp(Outline, Ink, alpha > 0 ? ink * Ink.a / alpha : 0);
      std::uint8_t* p = &pixels[at * 4];
      p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255);
      p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255);
      p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255);
      p[3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255);
    }
  picture.Apply();
}
