#include "customisation/shirt_lettering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/font.h"

void ShirtLettering::SetText(std::string_view value) {
  if (value == text && draws > 0) return;
  text = std::string(value);
  Draw();
}

int ShirtLettering::InkedPixels() const {
  if (!Picture) return 0;
  int inked = 0;
  const std::vector<std::uint8_t>& pixels = Picture->Pixels();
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
  if (const float w = widthAt(size); w > room) size *= room / w;
  const int pixelSize = std::max(4, static_cast<int>(size));

  // Coverage of the whole line, then ink with a soft outline around it.
  std::vector<float> coverage(static_cast<std::size_t>(width * height), 0.0f);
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
          float& cell = coverage[static_cast<std::size_t>((height - 1 - yFromTop) * width + x)];
          cell = std::max(cell, c);
        }
    }
    pen += font->Advance(codes[i], static_cast<float>(pixelSize));
    if (i + 1 < codes.size())
      pen += font->Kerning(codes[i], codes[i + 1], static_cast<float>(pixelSize));
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float ink = coverage[static_cast<std::size_t>(y * width + x)];
      float ring = 0;
      for (int dy = -border; dy <= border; ++dy)
        for (int dx = -border; dx <= border; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sx >= width || sy < 0 || sy >= height ||
              dx * dx + dy * dy > border * border)
            continue;
          ring = std::max(ring, coverage[static_cast<std::size_t>(sy * width + sx)]);
        }
      const float outlineAlpha = ring * Outline.a * (1 - ink);
      const float alpha = ink * Ink.a + outlineAlpha;
      if (alpha <= 0) continue;
      const Color c = Color::Lerp(Outline, Ink, alpha > 0 ? ink * Ink.a / alpha : 0);
      std::uint8_t* p = &pixels[static_cast<std::size_t>((y * width + x) * 4)];
      p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255);
      p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255);
      p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255);
      p[3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255);
    }
  picture.Apply();
}
