// Font faces with stb_truetype (the one place that compiles its implementation): metrics with
// small caches for the advances and kerning pairs layout asks for on every change of a text, and
// glyph rasterising for the UI atlas. The default face's folder comes from LONGSHOT_FONT_DIR. On
// the desktop a font file is mapped rather than read: only the tables and glyphs the game uses are
// ever in memory (a UI font file is most of a megabyte, its Latin glyphs a fraction of it).
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <unordered_map>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/log.h"
#include "platform/ui/font.h"
#include "platform/whole_file.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#ifndef LONGSHOT_FONT_DIR
#error "LONGSHOT_FONT_DIR must name the folder of DejaVuSans-Bold.ttf"
#endif

namespace {
constexpr std::size_t MaxFontFileBytes = 64u << 20;  // larger files are refused as not a UI font
constexpr int AsciiCount = 128;
// Marks a kerning pair that was not looked up yet. Zero cannot serve, as it is the common answer
// for a pair without kerning.
constexpr std::int16_t Unknown = std::numeric_limits<std::int16_t>::min();
}  // namespace

struct Font::Face {
  std::string name;
  std::vector<std::uint8_t> bytes;  // the font's data, unless it is mapped
  const std::uint8_t* mapped = nullptr;
  std::size_t mappedSize = 0;
  stbtt_fontinfo info{};
  bool valid = false;
  float emScale = 0;                         // em units to "1": multiply by a size to get that unit
  int ascent = 0, descent = 0, lineGap = 0;  // font units
  // Caches: advances of ASCII in font units, others by code point; ASCII kerning pairs.
  mutable std::array<std::int32_t, AsciiCount> asciiAdvance{};
  mutable std::unordered_map<char32_t, std::int32_t> otherAdvance;
  mutable std::vector<std::int16_t> asciiKerning;
  // Here -1 means not looked up, because 0 is a real answer: the font's missing glyph. Both
  // factories must fill it, since a new Face starts with zeros.
  mutable std::array<int, AsciiCount> asciiGlyph{};

  int GlyphIndex(char32_t c) const {
    if (c < AsciiCount) {
      if (asciiGlyph[c] < 0) asciiGlyph[c] = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
      return asciiGlyph[c];
    }
    return stbtt_FindGlyphIndex(&info, static_cast<int>(c));
  }

  // A negative ASCII slot means not looked up yet. Other code points go into the map, which gains
  // one entry for each new character and is never emptied.
  std::int32_t AdvanceUnits(char32_t c) const {
    if (c < AsciiCount && asciiAdvance[c] >= 0) return asciiAdvance[c];
    if (c >= AsciiCount)
      if (const auto it = otherAdvance.find(c); it != otherAdvance.end()) return it->second;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, GlyphIndex(c), &advance, &bearing);
    if (c < AsciiCount)
      asciiAdvance[c] = advance;
    else
      otherAdvance.emplace(c, advance);
    return advance;
  }

  int KerningUnits(char32_t a, char32_t b) const {
    if (a < AsciiCount && b < AsciiCount) {
      // One row of 128 slots per first character: 'A' (65) before 'V' (86) is slot 65 * 128 + 86 =
      // 8406.
      std::int16_t& slot = asciiKerning[a * AsciiCount + b];
      if (slot == Unknown)
        slot = static_cast<std::int16_t>(
            stbtt_GetGlyphKernAdvance(&info, GlyphIndex(a), GlyphIndex(b)));
      return slot;
    }
    return stbtt_GetGlyphKernAdvance(&info, GlyphIndex(a), GlyphIndex(b));
  }
};

namespace {
#ifndef __EMSCRIPTEN__
/// Maps the whole of the file at `path` read-only; null when it cannot be mapped, or is empty or
/// over `maxBytes`.
const std::uint8_t* MapWholeFile(const std::string& path, std::size_t maxBytes, std::size_t& size) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return nullptr;
  struct stat status {};
  void* at = MAP_FAILED;
  if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      static_cast<std::size_t>(status.st_size) <= maxBytes) {
    size = static_cast<std::size_t>(status.st_size);
    at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
  }
  close(file);  // the mapping stays
  return at == MAP_FAILED ? nullptr : static_cast<const std::uint8_t*>(at);
}
#endif
}  // namespace

Font::Font(std::unique_ptr<Face> f) : face(std::move(f)) {}
Font::~Font() {
#ifndef __EMSCRIPTEN__
  if (face->mapped) munmap(const_cast<std::uint8_t*>(face->mapped), face->mappedSize);
#endif
}

std::shared_ptr<Font> Font::FromMemory(std::vector<std::uint8_t> bytes, std::string name) {
  auto face = std::make_unique<Face>();
  face->name = std::move(name);
  face->bytes = std::move(bytes);
  return FromFace(std::move(face));
}

std::shared_ptr<Font> Font::FromFace(std::unique_ptr<Face> face) {
  face->asciiAdvance.fill(-1);
  face->asciiGlyph.fill(-1);
  const std::uint8_t* data = face->mapped ? face->mapped : face->bytes.data();
  const std::size_t size = face->mapped ? face->mappedSize : face->bytes.size();
  const int offset = size >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&face->info, data, offset)) {
    Debug::LogError("Font " + face->name +
                    " is not a TrueType font; text uses fallback metrics and is not drawn");
  } else {
    face->valid = true;
    face->emScale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
    stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
    face->asciiKerning.assign(AsciiCount * AsciiCount, Unknown);
  }
  return std::shared_ptr<Font>(new Font(std::move(face)));
}

std::shared_ptr<Font> Font::FromFile(const std::string& path) {
#ifndef __EMSCRIPTEN__
  std::size_t size = 0;
  if (const std::uint8_t* mapped = MapWholeFile(path, MaxFontFileBytes, size)) {
    auto face = std::make_unique<Face>();
    face->name = path;
    face->mapped = mapped;
    face->mappedSize = size;
    return FromFace(std::move(face));
  }
#endif
  std::string text;
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(path, text, MaxFontFileBytes) == 0) bytes.assign(text.begin(), text.end());
  if (bytes.empty()) {
    Debug::LogError(
        "Font file " + path + " could not be read (missing, empty or over 64 MB); text uses " +
        "fallback metrics and is not drawn. Install fonts-dejavu-core (tools/setup.sh)");
    auto face = std::make_unique<Face>();
    face->name = path;
    face->asciiAdvance.fill(-1);
    face->asciiGlyph.fill(-1);
    return std::shared_ptr<Font>(new Font(std::move(face)));
  }
  return FromMemory(std::move(bytes), path);
}

// The result of the first call is kept for the whole process, even a fallback face: a font file
// that appears later is not picked up.
std::shared_ptr<Font> Font::Default() {
  // Loaded once: the face's data never changes after loading, so every scene may share it.
  static const std::shared_ptr<Font> face =
      FromFile(std::string(LONGSHOT_FONT_DIR) + "/DejaVuSans-Bold.ttf");
  return face;
}

bool Font::IsValid() const { return face->valid; }
const std::string& Font::Name() const { return face->name; }

float Font::Ascent(float size) const {
  return face->valid ? face->ascent * face->emScale * size : 0.8f * size;
}
// stb gives the descent as a negative number below the baseline; the sign is turned so that
// callers get a positive distance.
float Font::Descent(float size) const {
  return face->valid ? -face->descent * face->emScale * size : 0.2f * size;
}
// The descent is negative, so subtracting it adds the part below the baseline. The fallback 1.2 is
// the fallback ascent 0.8 and descent 0.2 plus a gap of 0.2.
float Font::LineHeight(float size) const {
  return face->valid ? (face->ascent - face->descent + face->lineGap) * face->emScale * size
                     : 1.2f * size;
}

// In a font of 2048 units to the em, an advance of 1024 units at size 32 is 1024 / 2048 * 32 = 16.
// Without a font, a letter at size 20 takes 12 and a space 6.
float Font::Advance(char32_t c, float size) const {
  if (!face->valid) return (c == U' ' ? 0.3f : 0.6f) * size;
  return face->AdvanceUnits(c) * face->emScale * size;
}

float Font::Kerning(char32_t a, char32_t b, float size) const {
  if (!face->valid) return 0;
  return face->KerningUnits(a, b) * face->emScale * size;
}

// Glyph index 0 is the missing glyph in TrueType, so it means that the font does not have the
// character.
bool Font::HasGlyph(char32_t c) const { return face->valid && face->GlyphIndex(c) != 0; }

// False means no usable font or a size below 1. True with a zero Width means there is nothing to
// draw, so callers must check the size too. A character the font lacks is drawn as glyph 0.
bool Font::Rasterize(char32_t c, int pixelSize, GlyphBitmap& out) const {
  out.Width = out.Height = out.Left = out.Top = 0;
  out.Coverage.clear();
  if (!face->valid || pixelSize <= 0) return false;
  const int glyph = face->GlyphIndex(c);
  const float scale = face->emScale * pixelSize;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&face->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return true;  // blank (a space)
  out.Width = x1 - x0;
  out.Height = y1 - y0;
  out.Left = x0;
  // With y0 = -14 and y1 = 3 the height is 17 and Top is 14, the distance from the baseline up to
  // the first row.
  out.Top = -y0;  // stb measures y downwards from the baseline
  // One byte per pixel with no padding between rows, which is why Width is also passed as the
  // stride below.
  out.Coverage.assign(static_cast<std::size_t>(out.Width) * out.Height, 0);
  stbtt_MakeGlyphBitmap(&face->info, out.Coverage.data(), out.Width, out.Height, out.Width, scale,
                        scale, glyph);
  return true;
}
