// Text: a UTF-8 label in a UI node's rectangle: font size in canvas units (reference pixels),
// colour, nine-position alignment, word wrap, optional outline and drop shadow, shrink-to-fit.
// Glyphs are rasterised at the size they take on screen (the UI atlas caches them), so text is
// crisp at every canvas scale. Measured for layout at once; drawn by the UI system in frame step 7.
// Three caches, each kept until its own inputs change: the layout (lines and pen positions) for
// the rectangle, the atlas glyph of every letter at the raster size, and, in the UI system, the
// quads. A field that changes how the text is measured or drawn goes into the Look (and, when it
// changes the measured size, into LayoutInputs too).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/graphic.h"

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  explicit Text(std::string_view text, float fontSize = 48, Color c = Color::White()) : Text() {
    SetText(text);
    FontSize = fontSize;
    color = c;
  }

  const std::string& GetText() const { return text; }
  void SetText(std::string_view value);

  float FontSize = 48;  // em size, canvas units
  ETextAnchor Alignment = ETextAnchor::MIDDLE_CENTER;
  bool WordWrap = false;  // break lines at spaces to fit the width ('\n' always breaks)
  float LineSpacing = 1;  // multiplies the font's line height
  /// Shrinks the size (down to MinFontSize) until the text fits its rectangle.
  bool BestFit = false;
  float MinFontSize = 16;
  /// Outline around every glyph, canvas units wide (0: none).
  float OutlineWidth = 0;
  Color OutlineColor = Color::Black();
  /// Drop shadow: a copy of the text (outlined when the text is) offset by ShadowOffset units.
  bool Shadow = false;
  Vector2 ShadowOffset{0, -4};
  Color ShadowColor{0, 0, 0, 0.45f};
  /// Null: Font::Default().
  std::shared_ptr<const Font> FontFace;

  /// Width of the longest line without wrapping, and the height of the lines as they wrap in the
  /// current rectangle (canvas units); 0 for an empty text.
  float PreferredWidth();
  float PreferredHeight();
  /// The size actually used after best fit, for the current rectangle.
  float EffectiveFontSize();
  /// The box the laid-out lines take in the current rectangle, from the first line's ascent to the
  /// last one's descent (node units, in the rectangle's space); empty for an empty text.
  UIRect DrawnRect();

  void Populate(UIMeshBuilder& builder, const UIRect& rect, Color tint) override;
  bool LookChanged() override;
  void CollectInto(UINodeParts& parts) override;

 private:
  friend class InputField;
  struct Glyph {
    char32_t Code;
    float X;  // pen position from the line's start, units at the layout's size
  };
  struct Line {
    std::uint32_t First = 0, Count = 0;
    float Width = 0;
  };
  struct Layout {
    std::uint32_t Stamp = 0;  // changes with every new layout
    std::uint32_t Version = 0;
    float Size = -1, WrapWidth = -1, Spacing = -1, FitWidth = -1, FitHeight = -1, MinSize = -1;
    float Effective = 0;  // the size laid out at, after best fit
    const Font* Face = nullptr;
    bool Valid = false;
    std::vector<Glyph> Glyphs;
    std::vector<Line> Lines;
    float Width = 0, Height = 0;  // longest line; ascent of the first line to descent of the last
  };
  /// What the measured size depends on, besides the words and the rectangle.
  struct LayoutInputs {
    float Size = 0, Spacing = 0, MinSize = 0;
    bool Wrap = false, Fit = false;
    const Font* Face = nullptr;
    bool operator==(const LayoutInputs&) const = default;
  };
  /// What the drawing depends on, besides the layout and the node's placement.
  struct Look {
    LayoutInputs Measure;
    std::uint32_t Version = 0;
    Color Fill, Outline, ShadowTone;
    float OutlineUnits = 0;
    Vector2 ShadowShift;
    ETextAnchor Anchor = ETextAnchor::MIDDLE_CENTER;
    bool Shade = false, Caret = false;
    bool operator==(const Look&) const = default;
  };
  /// The atlas glyphs of the drawn layout's letters at one raster size (null for blanks), with and
  /// without the outline.
  struct Glyphs {
    const UIAtlas* Atlas = nullptr;
    std::uint32_t LayoutStamp = 0;
    int RasterPx = 0, OutlinePx = 0;
    std::vector<const AtlasGlyph*> Plain, Outlined;
  };
  const Font& Face();
  LayoutInputs CurrentLayoutInputs();
  /// The glyphs of `layout` at `rasterPx` (and `outlinePx` when above 0), looked up once.
  const Glyphs& GlyphsFor(UIAtlas& atlas, const Layout& layout, int rasterPx, int outlinePx);
  /// Lays the text out at `size`, wrapping at `wrapWidth` (<= 0: no wrapping), into `out`.
  void LayoutAt(float size, float wrapWidth, Layout& out);
  /// The layout for `rect`, cached until the text, size or rectangle changes.
  const Layout& LayoutFor(const UIRect& rect);
  UIRect CurrentRect() const;

  std::string text;
  std::vector<char32_t> codes;
  std::uint32_t version = 1;
  Layout drawn;      // for the rectangle it is drawn in
  Layout unwrapped;  // for PreferredWidth
  std::uint32_t layoutStamps = 0;
  Glyphs glyphs;
  Look look;
  LayoutInputs measured;
  bool looked = false;
  bool caretVisible = false;  // an InputField's caret after the last glyph
};
