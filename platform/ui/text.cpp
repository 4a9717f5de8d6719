/*
 * Turns a component's string into positioned glyphs and then into quads for the mesh builder.
 * SetText decodes the string into code points, LayoutAt breaks them into lines in node units,
 * LayoutFor keeps the result for a given rectangle, and Populate looks up the atlas pictures
 * through GlyphsFor and emits the quads. Each step is cached: the text version and the layout
 * fields decide when lines are broken again, and the stamp given to each new layout decides when
 * pictures are looked up again. Sizes and anchors are applied in one direction, y growing upwards,
 * with alignment added only when a line is drawn or measured on its rectangle.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"

void Text::SetText(std::string_view value) {
  if (value == text) return;
  text.assign(value);
  codes.clear();
  DecodeUtf8(text, codes);
  // Both cached layouts compare this number, so without the increment they would go on returning
  // the old string's lines.
  ++version;
  if (HasObject())
    if (RectTransform* node = NodeOf(*this)) node->MarkLayoutChanged();
}

// Words is set only when the base call has left this component as the node's Visual, so the two
// agree.
void Text::CollectInto(UINodeParts& parts) {
  Graphic::CollectInto(parts);
  if (parts.Visual == this) parts.Words = this;
}

Text::LayoutInputs Text::CurrentLayoutInputs() {
  return {FontSize, LineSpacing, MinFontSize, WordWrap, BestFit, &Face()};
}

// The layout inputs are compared before looked is tested, so the comparison runs on the first call
// too; looked only holds back the layout mark that time.
bool Text::LookChanged() {
  const LayoutInputs now = CurrentLayoutInputs();
  // Set directly, these fields are only seen here: a new measure may move the layout around it.
  if (KeepChanged(measured, now) && looked)
    if (RectTransform* node = NodeOf(*this)) node->MarkLayoutChanged();
  looked = true;
  // Colours, shadow, alignment and the caret count here but not among the layout inputs: they need
  // new quads, yet cannot change the measured size.
  return KeepChanged(look, {now, version, color, OutlineColor, ShadowColor, OutlineWidth,
                            ShadowOffset, Alignment, Shadow, caretVisible});
}

// Plain, and Outlined when there is an outline, run parallel to layout.Glyphs, so index i names
// the same character in each. The layout's stamp stands in for its contents, which spares
// comparing the glyphs themselves. FontFace is used directly, so Face() must have run first, as it
// does in LayoutFor.
const Text::Glyphs& Text::GlyphsFor(UIAtlas& atlas, const Layout& layout, int rasterPx,
                                    int outlinePx) {
  Glyphs& g = glyphs;
  if (g.Atlas == &atlas && g.LayoutStamp == layout.Stamp && g.RasterPx == rasterPx &&
      g.OutlinePx == outlinePx)
    return g;
  g.Atlas = &atlas;
  g.LayoutStamp = layout.Stamp;
  g.RasterPx = rasterPx;
  g.OutlinePx = outlinePx;
  g.Plain.clear();
  g.Outlined.clear();
  for (const Glyph& glyph : layout.Glyphs) {
    // A space has no picture but still gets an entry, otherwise later indices would slip.
    const bool blank = glyph.Code == U' ';
    g.Plain.push_back(blank ? nullptr : atlas.Glyph(FontFace, glyph.Code, rasterPx, 0));
    if (outlinePx > 0)
      g.Outlined.push_back(blank ? nullptr
                                 : atlas.Glyph(FontFace, glyph.Code, rasterPx, outlinePx));
  }
  return g;
}

// The default font is stored on first use, so later calls return the same address and the caches
// that compare it stay valid.
const Font& Text::Face() {
  if (!FontFace) FontFace = Font::Default();
  return *FontFace;
}

// Fills out with lines that start at x 0; a wrap of 0 means no wrapping. The cache keys and stamp
// are left to the caller. With wrap 50 and unkerned advances of 10, "aaa bbb" overflows at the
// second b (50 + 10): the first line keeps three glyphs, width 30, and the first b moves from 40
// to 0, the second from 50 to 10.
void Text::LayoutAt(float size, float wrap, Layout& out) {
  out.Glyphs.clear();
  out.Lines.clear();
  out.Width = out.Height = 0;
  if (codes.empty()) return;
  const Font& font = Face();
  std::vector<Glyph>& g = out.Glyphs;

  // A line's width runs to the end of its last glyph that is not a space.
  const auto pushLine = [&](std::uint32_t first, std::uint32_t end) {
    while (end > first && g[end - 1].Code == U' ') --end;
    const float width = end > first ? g[end - 1].X + font.Advance(g[end - 1].Code, size) : 0.0f;
    out.Lines.push_back({first, end - first, width});
    out.Width = std::max(out.Width, width);
  };

  std::uint32_t lineStart = 0;
  std::int64_t lastSpace = -1;  // index in g of the last space on the current line
  float pen = 0;
  char32_t previous = 0;
  for (char32_t c : codes) {
    if (c == U'\r') continue;
    if (c == U'\n') {
      // A break at the very end still yields a last, empty line, because the text after it is
      // pushed once the loop ends.
      pushLine(lineStart, static_cast<std::uint32_t>(g.size()));
      lineStart = static_cast<std::uint32_t>(g.size());
      pen = 0;
      lastSpace = -1;
      previous = 0;
      continue;
    }
    if (c == U'\t') c = U' ';
    float x = pen + (previous ? font.Kerning(previous, c, size) : 0.0f);
    const float advance = font.Advance(c, size);
    // Spaces may run past the edge without breaking the line, and a line's first glyph is placed
    // even when it is wider than wrap, so no break leaves an empty line just for that glyph.
    if (wrap > 0 && c != U' ' && x + advance > wrap && g.size() > lineStart) {
      if (lastSpace >= static_cast<std::int64_t>(lineStart)) {
        // Break at the last space: the word after it starts the next line.
        pushLine(lineStart, static_cast<std::uint32_t>(lastSpace));
        auto next = static_cast<std::uint32_t>(lastSpace + 1);
        while (next < g.size() && g[next].Code == U' ') ++next;
        // When nothing follows the space yet, the current character itself starts the new line,
        // and shifting by its own x puts it at 0.
        const float shift = next < g.size() ? g[next].X : x;
        for (std::size_t i = next; i < g.size(); ++i) g[i].X -= shift;
        x -= shift;
        lineStart = next;
      } else {
        // A word longer than the line breaks where it overflows.
        pushLine(lineStart, static_cast<std::uint32_t>(g.size()));
        lineStart = static_cast<std::uint32_t>(g.size());
        x = 0;
      }
      lastSpace = -1;
    }
    if (c == U' ') lastSpace = static_cast<std::int64_t>(g.size());
    g.push_back({c, x});
    pen = x + advance;
    previous = c;
  }
  pushLine(lineStart, static_cast<std::uint32_t>(g.size()));
  const float lineHeight = font.LineHeight(size) * LineSpacing;
  // The last pushLine guarantees at least one line, so the unsigned subtraction cannot wrap round.
  // Ascent 20, descent 5 and line height 30 give 25 + 2 * 30 = 85 for three lines.
  out.Height = font.Ascent(size) + font.Descent(size) + (out.Lines.size() - 1) * lineHeight;
}

// The returned reference is to the single drawn cache, so a call with another rectangle may
// overwrite it.
const Text::Layout& Text::LayoutFor(const UIRect& rect) {
  // The small minimum keeps wrapping on in a rectangle of no width, since 0 would turn it off.
  const float wrap = WordWrap ? std::max(rect.Width, 1e-3f) : 0.0f;
  // Without BestFit these stay at -1, so resizing the rectangle does not by itself discard the
  // layout.
  const float fitWidth = BestFit ? rect.Width : -1, fitHeight = BestFit ? rect.Height : -1;
  const Font* face = &Face();
  Layout& l = drawn;
  if (l.Valid && l.Version == version && l.Size == FontSize && l.WrapWidth == wrap &&
      l.Spacing == LineSpacing && l.FitWidth == fitWidth && l.FitHeight == fitHeight &&
      l.Face == face && (!BestFit || l.MinSize == MinFontSize))
    return l;
  float size = std::max(FontSize, 0.0f);
  LayoutAt(size, wrap, l);
  if (BestFit && size > MinFontSize) {
    // Width and height grow in step with the size, so one rescale fits an unwrapped text; wrapped
    // text reflows, so it steps down until it fits.
    if (!WordWrap) {
      // A text 200 by 20 in a rectangle 100 by 15 gives k = min(0.5, 0.75), so size 40 becomes 20,
      // but never less than MinFontSize.
      float k = 1;
      if (l.Width > rect.Width && l.Width > 0) k = std::min(k, rect.Width / l.Width);
      if (l.Height > rect.Height && l.Height > 0) k = std::min(k, rect.Height / l.Height);
      if (k < 1) {
        size = std::max(MinFontSize, size * k);
        LayoutAt(size, wrap, l);
      }
    } else {
      // Only the height is tested. Size 40 goes to 37.2, then about 34.6; 24 steps reach roughly
      // 17% of the start, and a text still too tall then is kept as it is.
      for (int step = 0; step < 24 && l.Height > rect.Height && size > MinFontSize; ++step) {
        size = std::max(MinFontSize, size * 0.93f);
        LayoutAt(size, wrap, l);
      }
    }
  }
  l.Valid = true;
  l.Version = version;
  // The key holds the requested size and Effective the fitted one; keeping the fitted size here
  // would miss the cache whenever BestFit had shrunk the text.
  l.Size = FontSize;
  l.WrapWidth = wrap;
  l.Spacing = LineSpacing;
  l.FitWidth = fitWidth;
  l.FitHeight = fitHeight;
  l.MinSize = MinFontSize;
  l.Face = face;
  l.Effective = size;
  l.Stamp = ++layoutStamps;
  return l;
}

UIRect Text::CurrentRect() const {
  const RectTransform* rect = gameObject().GetComponent<RectTransform>();
  return rect ? rect->Rect() : UIRect{};
}

// Measures at the full FontSize without wrapping or fitting, in a cache of its own so that the
// drawn layout and its stamp are left alone.
float Text::PreferredWidth() {
  const Font* face = &Face();
  Layout& l = unwrapped;
  if (!(l.Valid && l.Version == version && l.Size == FontSize && l.Face == face &&
        l.Spacing == LineSpacing)) {
    LayoutAt(std::max(FontSize, 0.0f), 0, l);
    l.Valid = true;
    l.Version = version;
    l.Size = FontSize;
    l.Spacing = LineSpacing;
    l.Face = face;
  }
  return l.Width;
}

// Depends on the rectangle's present width when wrapping, so the width has to be settled before
// the height is asked for.
float Text::PreferredHeight() { return LayoutFor(CurrentRect()).Height; }

float Text::EffectiveFontSize() { return LayoutFor(CurrentRect()).Effective; }

UIRect Text::DrawnRect() {
  const UIRect rect = CurrentRect();
  const Layout& l = LayoutFor(rect);
  if (l.Lines.empty()) return {rect.X + AnchorX(Alignment) * rect.Width, rect.Y, 0, 0};
  // As Populate places the block: the lines' widest extent, aligned in the rectangle.
  const float ax = AnchorX(Alignment), ay = AnchorY(Alignment);
  // With ay 0.5, a rectangle from 0 to 100 and a block 40 high, top is 50 + 20 = 70 and the block
  // spans 30 to 70.
  const float top = rect.Y + ay * rect.Height + (1 - ay) * l.Height;
  float left = rect.X + rect.Width, right = rect.X;
  for (const Line& line : l.Lines) {
    const float x = rect.X + ax * (rect.Width - line.Width);
    left = std::min(left, x);
    right = std::max(right, x + line.Width);
  }
  return {left, top - l.Height, std::max(right - left, 0.0f), l.Height};
}

void Text::Populate(UIMeshBuilder& builder, const UIRect& rect, Color tint) {
  const Color fill = color * tint;
  // Outline and shadow take their alpha from fill as well, so a transparent fill leaves nothing to
  // draw.
  if (fill.a <= 0 || builder.Alpha() <= 0) return;
  const Layout& l = LayoutFor(rect);
  if (l.Lines.empty() && !caretVisible) return;
  const Font& font = Face();
  const float size = l.Effective;
  const float pixelsPerUnit = builder.PixelsPerUnit();
  if (size <= 0 || pixelsPerUnit <= 0) return;

  // Raster size: the text's size on screen at the canvas's own scale, times the node's extra
  // scale rounded to a power of two, so a scale tween reuses a few rasters instead of one per
  // frame.
  const float canvasScale = builder.CanvasScale() > 0 ? builder.CanvasScale() : pixelsPerUnit;
  // At canvas scale 2, a node at 2.6 pixels per unit has extra 1.3, which rounds to step 1; at 3
  // it is 1.5 and rounds to step 2. Size 20 is then rastered at 40 or 80 pixels.
  const float extra = pixelsPerUnit / canvasScale;
  const float extraStep =
      std::exp2(std::clamp(std::round(std::log2(std::max(extra, 1e-3f))), -4.0f, 3.0f));
  const int rasterPx =
      std::clamp(static_cast<int>(std::lround(size * canvasScale * extraStep)), 1, 1023);
  const float unitsPerPixel = size / rasterPx;  // node units per raster pixel
  // Snapping is used only when one raster pixel covers about one screen pixel on an unrotated
  // node; otherwise the quad is scaled in node units.
  const bool snap = builder.IsAxisAligned() && std::fabs(pixelsPerUnit * unitsPerPixel - 1) < 0.02f;
  const int outlinePx =
      OutlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(OutlineWidth / unitsPerPixel)))
                       : 0;

  const float ascent = font.Ascent(size), descent = font.Descent(size);
  const float lineHeight = font.LineHeight(size) * LineSpacing;
  const float ax = AnchorX(Alignment), ay = AnchorY(Alignment);
  // An empty text takes the height of one line, so its caret stands where the first line would.
  const float blockHeight = l.Lines.empty() ? ascent + descent : l.Height;
  const float top = rect.Y + ay * rect.Height + (1 - ay) * blockHeight;
  const float firstBaseline = top - ascent;
  UIAtlas& atlas = builder.Atlas();
  const Glyphs& resolved = GlyphsFor(atlas, l, rasterPx, outlinePx);

  const auto drawPass = [&](int outline, Vector2 offset, Color c) {
    const std::vector<const AtlasGlyph*>& pictures =
        outline > 0 ? resolved.Outlined : resolved.Plain;
    if (c.a <= 0) return;
    for (std::size_t li = 0; li < l.Lines.size(); ++li) {
      const Line& line = l.Lines[li];
      const float baseline = firstBaseline - li * lineHeight + offset.y;
      const float lineX = rect.X + ax * (rect.Width - line.Width) + offset.x;
      for (std::uint32_t i = line.First; i < line.First + line.Count; ++i) {
        const Glyph& g = l.Glyphs[i];
        const AtlasGlyph* glyph = pictures[i];
        if (!glyph || !glyph->Region.IsValid()) continue;
        const AtlasRegion& region = glyph->Region;
        const float x0 = lineX + g.X + glyph->Left * unitsPerPixel;
        const float y1 = baseline + glyph->Top * unitsPerPixel;
        if (snap) {
          const Vector2 s = builder.ToScreen({x0, y1});
          const Vector2 corner{std::round(s.x), std::round(s.y)};
          builder.AddScreenQuad(region.Page.get(), {corner.x, corner.y - region.Height},
                                {corner.x + region.Width, corner.y}, region.UVMin, region.UVMax, c);
        } else {
          builder.AddQuad(region.Page.get(), {x0, y1 - region.Height * unitsPerPixel},
                          {x0 + region.Width * unitsPerPixel, y1}, region.UVMin, region.UVMax, c);
        }
      }
    }
  };

  const auto faded = [&](Color c) {
    return Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * fill.a);
  };
  // Quads are added from back to front. The shadow uses the outlined pictures when there is an
  // outline, so it matches the full silhouette.
  if (Shadow) drawPass(outlinePx, ShadowOffset, faded(ShadowColor));
  if (outlinePx > 0) drawPass(outlinePx, {0, 0}, faded(OutlineColor));
  drawPass(0, {0, 0}, fill);

  if (caretVisible) {
    const std::size_t last = l.Lines.empty() ? 0 : l.Lines.size() - 1;
    const float width = l.Lines.empty() ? 0 : l.Lines[last].Width;
    const float baseline = firstBaseline - last * lineHeight;
    const float x = rect.X + ax * (rect.Width - width) + width;
    // At least two screen pixels wide, whatever the node's scale.
    const float caretWidth = std::max(2.0f / pixelsPerUnit, size * 0.07f);
    builder.AddQuad(nullptr, {x + caretWidth * 0.5f, baseline - descent},
                    {x + caretWidth * 1.5f, baseline + ascent}, {0, 0}, {0, 0}, fill);
  }
}
