// Fonts: a TrueType face measured and rasterised for the UI's text (stb_truetype, behind
// platform/stb/font.cpp). Shared read-only through shared_ptr by every Text; glyph pictures are
// cached in the UI atlas (platform/ui_atlas.h). Sizes are em sizes in pixels or canvas units.
// Main thread only (metric caches fill on first use).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// One glyph's coverage picture: 8-bit coverage, rows from the top down.
struct GlyphBitmap {
  int Width = 0, Height = 0;
  int Left = 0;  // pixels from the pen position to the picture's left edge
  int Top = 0;   // pixels from the baseline up to the picture's top row
  std::vector<std::uint8_t> Coverage;
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// The game's bold sans (DejaVu Sans Bold from the Debian fonts package), loaded on first use and
  /// shared by every Text that names no font. A missing file is logged once; the fallback measures
  /// with fixed metrics and draws nothing.
  static std::shared_ptr<Font> Default();
  /// A TrueType file; on failure logs the path and the reason and returns an invalid font.
  static std::shared_ptr<Font> FromFile(const std::string& path);
  static std::shared_ptr<Font> FromMemory(std::vector<std::uint8_t> bytes, std::string name);

  /// False when the face could not be read (the fallback metrics are in use).
  bool IsValid() const;
  const std::string& Name() const;

  /// Metrics for an em size of `size` (any unit; the result is in the same unit).
  float Ascent(float size) const;      // above the baseline, positive
  float Descent(float size) const;     // below the baseline, positive
  float LineHeight(float size) const;  // baseline to baseline
  float Advance(char32_t codepoint, float size) const;
  float Kerning(char32_t left, char32_t right, float size) const;
  bool HasGlyph(char32_t codepoint) const;

  /// Rasterises `codepoint` at an em size of `pixelSize` pixels. False for an invalid font;
  /// a blank glyph (a space) gives true with an empty picture.
  bool Rasterize(char32_t codepoint, int pixelSize, GlyphBitmap& out) const;

 private:
  struct Face;
  explicit Font(std::unique_ptr<Face> face);
  /// Reads the face's data (its bytes or its mapping) and makes the font.
  static std::shared_ptr<Font> FromFace(std::unique_ptr<Face> face);
  std::unique_ptr<Face> face;
};

/// Appends the code points of UTF-8 `text` to `out`; malformed bytes become U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);
/// Appends one code point as UTF-8.
void AppendUtf8(char32_t codepoint, std::string& out);
/// Removes the last code point of UTF-8 `text` (nothing when empty).
void PopUtf8(std::string& text);
/// Number of code points in UTF-8 `text`.
std::size_t Utf8Length(std::string_view text);
