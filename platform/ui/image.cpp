/*
 * Turns a node's rectangle into coloured or textured quads. Populate works out the two gradient
 * colours, fits the rectangle to the sprite's aspect, derives the filled part to keep, then sends
 * one quad or nine slices through EmitCut, which trims each to that part. A partial fill therefore
 * crops the picture instead of squeezing it, and the gradient runs over the whole fitted
 * rectangle, not over each slice.
 */
#include "platform/ui/image.h"

#include <algorithm>

namespace {

Color Lerp(Color a, Color b, float t) { return Color::Lerp(a, b, std::clamp(t, 0.0f, 1.0f)); }

/// Emits the part of quad min..max that lies inside `keep`, with its texture coordinates and
/// gradient colours cut to match (`span` is the whole image's rectangle the gradient runs over).
void EmitCut(UIMeshBuilder& builder, const Texture* texture, Vector2 min, Vector2 max,
             Vector2 uvMin, Vector2 uvMax, const UIRect& keep, const UIRect& span, Color bottom,
             Color top) {
  const Vector2 cutMin{std::max(min.x, keep.X), std::max(min.y, keep.Y)};
  const Vector2 cutMax{std::min(max.x, keep.X + keep.Width), std::min(max.y, keep.Y + keep.Height)};
  // Slices outside the filled part and borders of zero width end here.
  if (cutMax.x <= cutMin.x || cutMax.y <= cutMin.y) return;
  // Maps a cut edge back to its texture coordinate: for a quad from 0 to 100 with u from 0 to 1, a
  // cut at 25 gives 0.25.
  const auto at = [](float a, float b, float v, float ua, float ub) {
    return b > a ? ua + (ub - ua) * (v - a) / (b - a) : ua;
  };
  const Vector2 uv0{at(min.x, max.x, cutMin.x, uvMin.x, uvMax.x),
                    at(min.y, max.y, cutMin.y, uvMin.y, uvMax.y)};
  const Vector2 uv1{at(min.x, max.x, cutMax.x, uvMin.x, uvMax.x),
                    at(min.y, max.y, cutMax.y, uvMin.y, uvMax.y)};
  if (bottom == top) {
    builder.AddQuad(texture, cutMin, cutMax, uv0, uv1, top);
    return;
  }
  const float h = span.Height > 0 ? span.Height : 1;
  builder.AddQuad(texture, cutMin, cutMax, uv0, uv1, Lerp(bottom, top, (cutMin.y - span.Y) / h),
                  Lerp(bottom, top, (cutMax.y - span.Y) / h));
}

}  // namespace

bool Image::LookChanged() {
  // The version stands for the sprite, so each SetSprite call counts as a change, even with the
  // same sprite.
  return KeepChanged(drawn, {spriteVersion, color, BottomColor, FillAmount, Type, FillDirection,
                             PreserveAspect, UseGradient, CentreCovered});
}

void Image::Populate(UIMeshBuilder& builder, const UIRect& rect, Color tint) {
  const Color top = color * tint;
  // The bottom colour also takes the main colour's alpha, so SetAlpha fades both ends together.
  const Color bottom =
      UseGradient ? BottomColor * Color(tint.r, tint.g, tint.b, tint.a * color.a) : top;
  // The larger alpha decides, so a gradient with one transparent end is still drawn.
  if (builder.CannotShow(std::max(top.a, bottom.a)) || FillAmount <= 0) return;

  const Sprite* s = sprite && sprite->Source ? sprite.get() : nullptr;
  const Texture* texture = s ? s->Source.get() : nullptr;
  UIRect r = rect;
  if (PreserveAspect && s) {
    const UIRect pixels = s->PixelRect();
    const float aspect = pixels.Height > 0 ? pixels.Width / pixels.Height : 1;
    // A square sprite in a 200 x 100 rectangle becomes 100 wide and moves 50 to the right.
    if (r.Width / std::max(r.Height, 1e-6f) > aspect) {
      const float w = r.Height * aspect;
      r.X += (r.Width - w) * 0.5f;
      r.Width = w;
    } else {
      const float h = r.Width / aspect;
      r.Y += (r.Height - h) * 0.5f;
      r.Height = h;
    }
  }

  UIRect keep = r;
  const float fill = std::clamp(FillAmount, 0.0f, 1.0f);
  switch (FillDirection) {
    case EFillDirection::LEFT_TO_RIGHT:
      keep.Width *= fill;
      break;
    case EFillDirection::RIGHT_TO_LEFT:
      // With a width of 200 and a fill of 0.25, the kept part starts 150 in and is 50 wide.
      keep.X += keep.Width * (1 - fill);
      keep.Width *= fill;
      break;
    case EFillDirection::BOTTOM_TO_TOP:
      keep.Height *= fill;
      break;
    case EFillDirection::TOP_TO_BOTTOM:
      keep.Y += keep.Height * (1 - fill);
      keep.Height *= fill;
      break;
  }

  const Vector2 uvMin = s ? s->UVMin() : Vector2{0, 0};
  const Vector2 uvMax = s ? s->UVMax() : Vector2{1, 1};
  const bool sliced =
      s && (Type == EImageType::SLICED || (Type == EImageType::AUTO && s->HasBorder()));
  if (!sliced) {
    EmitCut(builder, texture, {r.X, r.Y}, {r.X + r.Width, r.Y + r.Height}, uvMin, uvMax, keep, r,
            bottom, top);
    return;
  }

  // Nine slices: the border keeps its size (texture pixels / PixelsPerUnit), shrunk evenly when the
  // rectangle is smaller than both borders together.
  const float ppu = s->PixelsPerUnit > 0 ? s->PixelsPerUnit : 1;
  float left = s->BorderLeft / ppu, right = s->BorderRight / ppu, lower = s->BorderBottom / ppu,
        upper = s->BorderTop / ppu;
  // Borders of 30 and 10 in a width of 20 shrink by 0.5 to 15 and 5, so the inner edges meet
  // instead of crossing.
  if (left + right > r.Width && left + right > 0) {
    const float k = r.Width / (left + right);
    left *= k;
    right *= k;
  }
  if (lower + upper > r.Height && lower + upper > 0) {
    const float k = r.Height / (lower + upper);
    lower *= k;
    upper *= k;
  }
  const float tw = static_cast<float>(std::max(texture->Width(), 1)),
              th = static_cast<float>(std::max(texture->Height(), 1));
  const float xs[4] = {r.X, r.X + left, r.X + r.Width - right, r.X + r.Width};
  const float ys[4] = {r.Y, r.Y + lower, r.Y + r.Height - upper, r.Y + r.Height};
  // Texture cuts use the unshrunk border pixels, measured inward from the sprite's own UV range,
  // so a shrunk border shows its whole picture, squeezed.
  const float us[4] = {uvMin.x, uvMin.x + s->BorderLeft / tw, uvMax.x - s->BorderRight / tw,
                       uvMax.x};
  const float vs[4] = {uvMin.y, uvMin.y + s->BorderBottom / th, uvMax.y - s->BorderTop / th,
                       uvMax.y};
  const bool centreHidden = CentreCovered && builder.Alpha() >= 1;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (centreHidden && i == 1 && j == 1) continue;
      // For a 90 wide image with borders of 20, filled to half from the left, the left column
      // stays whole, the middle one is cut at 45 and the right one is dropped.
      EmitCut(builder, texture, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]},
              {us[i + 1], vs[j + 1]}, keep, r, bottom, top);
    }
}
