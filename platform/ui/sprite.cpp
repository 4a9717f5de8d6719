/*
 * Draws white shapes whose alpha comes from signed distance functions, and wraps the pictures as
 * sprites. The rectangle, frame, circle and icon makers each pass a distance function to
 * MakeShapeSprite, which samples it per pixel and hands the bytes to Finish for storage in an
 * atlas or a separate texture. A null from there travels back up, so the sliced makers test for it
 * before they set borders. SpriteLibrary sits on top and keeps one result per shape and size.
 */
#include "platform/ui/sprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/log.h"
#include "platform/ui/atlas.h"

namespace {

// --- Signed distances in pixels (negative inside)
// -------------------------------------------------

float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

float Circle(Vector2 p, Vector2 c, float r) { return Length(p - c) - r; }

// Shrinks the box by r, measures to that smaller box and takes r off again, which rounds the
// corners. With half 10 and r 4, the middle of a side gives 4 - 4 = 0 and the centre gives -6 - 4
// = -10.
float RoundedBox(Vector2 p, Vector2 c, Vector2 half, float r) {
  const Vector2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
  const Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

/// A stroke from a to b with round caps, `r` half its width.
float Segment(Vector2 p, Vector2 a, Vector2 b, float r) {
  const Vector2 pa = p - a, ba = b - a;
  // Clamping the projection to the ends is what makes the caps round. a and b must differ, since
  // their squared distance is the divisor.
  const float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
  return Length(pa - ba * h) - r;
}

/// A convex or concave polygon (points in order).
float Polygon(Vector2 p, const Vector2* v, int n) {
  // Kept squared through the loop, so only one square root is taken, at the end.
  float d = (p - v[0]).x * (p - v[0]).x + (p - v[0]).y * (p - v[0]).y;
  float sign = 1;
  // j trails i and starts at the last point, so the closing edge is covered without repeating the
  // first point.
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    const Vector2 e = v[j] - v[i], w = p - v[i];
    const float h = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0f, 1.0f);
    const Vector2 b = w - e * h;
    d = std::min(d, b.x * b.x + b.y * b.y);
    // Each edge that crosses the point's height on one given side flips the sign, so an odd count
    // means inside, whichever way the points wind. Pairing >= with < keeps a shared corner from
    // counting twice.
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

float Union(float a, float b) { return std::min(a, b); }
// Negating b swaps its inside and outside, so the result is negative only within a and beyond b.
float Subtract(float a, float b) { return std::max(a, -b); }

/// The icon's distance in a unit square (0..1 both ways, y up), in units of the square.
float IconDistance(EIcon icon, Vector2 p) {
  const Vector2 c{0.5f, 0.5f};
  switch (icon) {
    case EIcon::CROSS:
      return Union(Segment(p, {0.22f, 0.22f}, {0.78f, 0.78f}, 0.07f),
                   Segment(p, {0.22f, 0.78f}, {0.78f, 0.22f}, 0.07f));
    case EIcon::CHECK:
      return Union(Segment(p, {0.18f, 0.50f}, {0.40f, 0.28f}, 0.075f),
                   Segment(p, {0.40f, 0.28f}, {0.82f, 0.72f}, 0.075f));
    case EIcon::PLUS:
      return Union(Segment(p, {0.2f, 0.5f}, {0.8f, 0.5f}, 0.07f),
                   Segment(p, {0.5f, 0.2f}, {0.5f, 0.8f}, 0.07f));
    case EIcon::MINUS:
      return Segment(p, {0.2f, 0.5f}, {0.8f, 0.5f}, 0.07f);
    case EIcon::CHEVRON_LEFT:
      return Union(Segment(p, {0.62f, 0.18f}, {0.34f, 0.5f}, 0.08f),
                   Segment(p, {0.34f, 0.5f}, {0.62f, 0.82f}, 0.08f));
    case EIcon::CHEVRON_RIGHT:
      return Union(Segment(p, {0.38f, 0.18f}, {0.66f, 0.5f}, 0.08f),
                   Segment(p, {0.66f, 0.5f}, {0.38f, 0.82f}, 0.08f));
    case EIcon::PLAY: {
      const Vector2 v[3] = {{0.3f, 0.18f}, {0.82f, 0.5f}, {0.3f, 0.82f}};
      // Taking 0.03 off the distance grows the triangle by that much and rounds its corners.
      return Polygon(p, v, 3) - 0.03f;
    }
    case EIcon::STAR: {
      Vector2 v[10];
      for (int i = 0; i < 10; ++i) {
        // Starts straight up and steps 36 degrees, alternating outer and inner radius, so five
        // tips result with one at the top.
        const float angle = math::Pi / 2 + i * math::Pi / 5;
        const float r = i % 2 == 0 ? 0.44f : 0.19f;
        v[i] = {0.5f + r * std::cos(angle), 0.48f + r * std::sin(angle)};
      }
      return Polygon(p, v, 10) - 0.02f;
    }
    case EIcon::HEART: {
      const Vector2 v[4] = {{0.5f, 0.14f}, {0.86f, 0.52f}, {0.5f, 0.62f}, {0.14f, 0.52f}};
      return Union(Polygon(p, v, 4),
                   Union(Circle(p, {0.33f, 0.63f}, 0.2f), Circle(p, {0.67f, 0.63f}, 0.2f)));
    }
    case EIcon::GEAR: {
      float d = Circle(p, c, 0.30f);
      for (int i = 0; i < 8; ++i) {
        const float angle = i * math::Pi / 4;
        const Vector2 dir{std::cos(angle), std::sin(angle)};
        // Tooth tips reach 0.40 + 0.07 = 0.47 from the centre, just inside the square's 0.5.
        // Enlarging either number can clip them.
        d = Union(d, Segment(p, c + dir * 0.30f, c + dir * 0.40f, 0.07f));
      }
      // The hole is cut after the teeth are joined, so nothing added earlier can fill it.
      return Subtract(d, Circle(p, c, 0.13f));
    }
    case EIcon::LOCK: {
      const float body = RoundedBox(p, {0.5f, 0.36f}, {0.3f, 0.22f}, 0.05f);
      // The absolute value turns the circle into a ring 0.11 wide. The box covers y 0.2 to 0.6 and
      // removes the lower half, leaving an arch that the two straight arms carry down into the
      // body.
      const float shackle = Subtract(std::fabs(Circle(p, {0.5f, 0.6f}, 0.17f)) - 0.055f,
                                     RoundedBox(p, {0.5f, 0.4f}, {0.4f, 0.2f}, 0));
      const float arms = Union(Segment(p, {0.33f, 0.45f}, {0.33f, 0.6f}, 0.055f),
                               Segment(p, {0.67f, 0.45f}, {0.67f, 0.6f}, 0.055f));
      // The keyhole comes off the finished union; cut from the body alone, it could be covered by
      // a part joined later.
      return Subtract(Union(body, Union(shackle, arms)),
                      Segment(p, {0.5f, 0.30f}, {0.5f, 0.40f}, 0.04f));
    }
    case EIcon::COIN:
      return Union(std::fabs(Circle(p, c, 0.38f)) - 0.05f, Circle(p, c, 0.24f));
    case EIcon::GEM: {
      const Vector2 v[5] = {
          {0.5f, 0.12f}, {0.88f, 0.56f}, {0.74f, 0.80f}, {0.26f, 0.80f}, {0.12f, 0.56f}};
      const float facets = Union(Segment(p, {0.16f, 0.58f}, {0.84f, 0.58f}, 0.022f),
                                 Union(Segment(p, {0.38f, 0.58f}, {0.5f, 0.16f}, 0.02f),
                                       Segment(p, {0.62f, 0.58f}, {0.5f, 0.16f}, 0.02f)));
      // The facet lines are gaps in the shape, not strokes on it, because the picture has only one
      // colour.
      return Subtract(Polygon(p, v, 5), facets);
    }
    case EIcon::SHARE: {
      const Vector2 a{0.72f, 0.78f}, b{0.28f, 0.5f}, d{0.72f, 0.22f};
      float s = Union(Circle(p, a, 0.12f), Union(Circle(p, b, 0.12f), Circle(p, d, 0.12f)));
      return Union(s, Union(Segment(p, a, b, 0.04f), Segment(p, b, d, 0.04f)));
    }
    case EIcon::SOUND: {
      const Vector2 v[6] = {{0.14f, 0.38f}, {0.3f, 0.38f}, {0.5f, 0.2f},
                            {0.5f, 0.8f},   {0.3f, 0.62f}, {0.14f, 0.62f}};
      float s = Polygon(p, v, 6);
      // Two sound waves: arcs of rings right of the speaker.
      const float arcs = Union(std::fabs(Circle(p, {0.5f, 0.5f}, 0.16f)) - 0.035f,
                               std::fabs(Circle(p, {0.5f, 0.5f}, 0.30f)) - 0.035f);
      // Taking the maximum with 0.58 - x keeps only the parts of the rings right of x = 0.58,
      // clear of the speaker.
      return Union(s, std::max(arcs, 0.58f - p.x));
    }
    case EIcon::MUSIC: {
      float s = Union(Circle(p, {0.30f, 0.25f}, 0.11f), Circle(p, {0.70f, 0.33f}, 0.11f));
      s = Union(s, Union(Segment(p, {0.39f, 0.25f}, {0.39f, 0.78f}, 0.035f),
                         Segment(p, {0.79f, 0.33f}, {0.79f, 0.86f}, 0.035f)));
      return Union(s, Segment(p, {0.39f, 0.78f}, {0.79f, 0.86f}, 0.06f));
    }
    case EIcon::VIBRATION: {
      const float phone =
          Subtract(RoundedBox(p, c, {0.16f, 0.3f}, 0.05f), RoundedBox(p, c, {0.1f, 0.22f}, 0.02f));
      const float waves = Union(Union(Segment(p, {0.2f, 0.35f}, {0.2f, 0.65f}, 0.03f),
                                      Segment(p, {0.8f, 0.35f}, {0.8f, 0.65f}, 0.03f)),
                                Union(Segment(p, {0.1f, 0.42f}, {0.1f, 0.58f}, 0.03f),
                                      Segment(p, {0.9f, 0.42f}, {0.9f, 0.58f}, 0.03f)));
      return Union(phone, waves);
    }
    case EIcon::COUNT:
      break;
  }
  // One whole square away from any edge, which gives zero coverage: a value without a drawing
  // yields a transparent picture.
  return 1;
}

// Expects `rgba` to hold width * height * 4 bytes. Region is set only on the atlas path; on the
// other it stays empty, which PixelRect reads as the whole texture.
std::shared_ptr<Sprite> Finish(int width, int height, const std::vector<std::uint8_t>& rgba,
                               UIAtlas* atlas) {
  auto sprite = std::make_shared<Sprite>();
  if (atlas) {
    const AtlasRegion region = atlas->Add(width, height, rgba.data());
    if (!region.IsValid()) return nullptr;
    sprite->Source = region.Page;
    sprite->Region = {static_cast<float>(region.X), static_cast<float>(region.Y),
                      static_cast<float>(width), static_cast<float>(height)};
    return sprite;
  }
  sprite->Source = std::make_shared<Texture>(width, height, Color(1, 1, 1, 0));
  sprite->Source->Pixels() = rgba;
  sprite->Source->Apply();
  return sprite;
}

}  // namespace

UIRect Sprite::PixelRect() const {
  if (Region.Width > 0 && Region.Height > 0) return Region;
  // Without a texture the size is 1 x 1 rather than zero, so callers can divide by it.
  return {0, 0, Source ? static_cast<float>(Source->Width()) : 1.0f,
          Source ? static_cast<float>(Source->Height()) : 1.0f};
}

Vector2 Sprite::UVMin() const {
  const UIRect r = PixelRect();
  if (!Source || Source->Width() == 0 || Source->Height() == 0) return {0, 0};
  return {r.X / Source->Width(), r.Y / Source->Height()};
}

// A region at x 64, 32 wide, on a page 256 wide runs from u 0.25 to 0.375. Without a usable
// texture the pair falls back to 0..1.
Vector2 Sprite::UVMax() const {
  const UIRect r = PixelRect();
  if (!Source || Source->Width() == 0 || Source->Height() == 0) return {1, 1};
  return {(r.X + r.Width) / Source->Width(), (r.Y + r.Height) / Source->Height()};
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture) {
  auto sprite = std::make_shared<Sprite>();
  sprite->Source = std::move(texture);
  return sprite;
}

std::shared_ptr<Sprite> MakeShapeSprite(int width, int height,
                                        const std::function<float(Vector2)>& distance,
                                        UIAtlas* atlas) {
  if (width <= 0 || height <= 0 || width > 2048 || height > 2048) {
    Debug::LogWarning("Shape sprite of " + std::to_string(width) + "x" + std::to_string(height) +
                      " pixels refused: sizes must be 1..2048");
    return nullptr;
  }
  // Every byte starts at 255 and only alpha is rewritten, so transparent pixels stay white and
  // filtering at the edge brings in no dark fringe.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Coverage of the pixel from the distance at its centre: a one-pixel anti-aliased edge.
      const float d = distance({x + 0.5f, y + 0.5f});
      // A distance of -0.5 or less is opaque, 0 is half covered and 0.5 or more is clear.
      const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
      rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] =
          static_cast<std::uint8_t>(coverage * 255.0f + 0.5f);
    }
  return Finish(width, height, rgba, atlas);
}

std::shared_ptr<Sprite> MakeRoundedRectSprite(float radius, UIAtlas* atlas, float pixelsPerUnit) {
  const float r = std::max(radius, 0.0f) * pixelsPerUnit;
  // One pixel more than the corner needs, so the whole arc stays in the margin that does not
  // stretch. Radius 12 at 2 pixels per unit: r 24, border 25, size 52.
  const int border = static_cast<int>(std::ceil(r)) + 1;
  const int size = 2 * border + 2;  // two pixels of flat middle to stretch
  const float half = size * 0.5f;
  auto sprite = MakeShapeSprite(
      size, size,
      [=](Vector2 p) {
        // The box fills the picture to its edges: the outermost pixel centres lie 0.5 inside, so
        // straight sides come out fully opaque.
        return RoundedBox(p, {half, half}, {half, half}, r);
      },
      atlas);
  if (!sprite) return nullptr;
  sprite->BorderLeft = sprite->BorderRight = sprite->BorderTop = sprite->BorderBottom =
      static_cast<float>(border);
  // The scale used for drawing must also be stored, or the border would cover a different number
  // of canvas units.
  sprite->PixelsPerUnit = pixelsPerUnit;
  return sprite;
}

std::shared_ptr<Sprite> MakeRoundedFrameSprite(float radius, float thickness, UIAtlas* atlas,
                                               float pixelsPerUnit) {
  const float r = std::max(radius, 0.0f) * pixelsPerUnit;
  const float t = std::max(thickness, 0.5f) * pixelsPerUnit;
  // The larger of radius and thickness sets the margin, so the rim lies wholly within it and the
  // stretched middle stays empty.
  const int border = static_cast<int>(std::ceil(std::max(r, t))) + 1;
  const int size = 2 * border + 2;
  const float half = size * 0.5f;
  auto sprite = MakeShapeSprite(
      size, size,
      [=](Vector2 p) {
        const float outer = RoundedBox(p, {half, half}, {half, half}, r);
        const float inner =
            RoundedBox(p, {half, half}, {half - t, half - t}, std::max(r - t, 0.0f));
        return Subtract(outer, inner);
      },
      atlas);
  if (!sprite) return nullptr;
  sprite->BorderLeft = sprite->BorderRight = sprite->BorderTop = sprite->BorderBottom =
      static_cast<float>(border);
  sprite->PixelsPerUnit = pixelsPerUnit;
  return sprite;
}

std::shared_ptr<Sprite> MakeCircleSprite(float diameter, UIAtlas* atlas, float pixelsPerUnit) {
  const float r = std::max(diameter, 1.0f) * 0.5f * pixelsPerUnit;
  // No spare pixel here: the corner radius below, half - 1, equals this border, so the arc ends
  // exactly at the slice line. Diameter 15 at 2 pixels per unit: border 15, size 32, half 16.
  const int border = static_cast<int>(std::ceil(r));
  const int size = 2 * border + 2;
  const float half = size * 0.5f;
  // A disc with a flat band through the middle, so slicing at the radius keeps it round.
  auto sprite = MakeShapeSprite(
      size, size,
      [=](Vector2 p) {
        return RoundedBox(p, {half, half}, {half, half}, half - 1);
      },
      atlas);
  if (!sprite) return nullptr;
  sprite->BorderLeft = sprite->BorderRight = sprite->BorderTop = sprite->BorderBottom =
      static_cast<float>(border);
  sprite->PixelsPerUnit = pixelsPerUnit;
  return sprite;
}

std::shared_ptr<Sprite> MakeIconSprite(EIcon icon, int pixels, UIAtlas* atlas) {
  pixels = std::clamp(pixels, 8, 1024);
  const float size = static_cast<float>(pixels);
  // The point is scaled down to the unit square and the distance back up to pixels, so the soft
  // edge is one pixel wide at any icon size.
  return MakeShapeSprite(
      pixels, pixels, [=](Vector2 p) { return IconDistance(icon, p / size) * size; }, atlas);
}

float SpriteScaleForScreen(Vector2 screen) {
  // Written as a negated test so that NaN lands here too, as well as zero and negative sizes.
  if (!(screen.x > 0) || !(screen.y > 0)) return MaxSpriteScale;
  // The larger ratio wins: 1080 x 2400 gives max(1, 1.25) = 1.25.
  const float scale = std::max(screen.x / 1080.0f, screen.y / 1920.0f);
  return std::clamp(scale, MinSpriteScale, MaxSpriteScale);
}

// A 128 pixel picture becomes 64 at 1 pixel per unit and stays 128 at 2.
int ScaledSpritePixels(int referencePixels, float pixelsPerUnit) {
  return std::max(8,
                  static_cast<int>(std::lround(referencePixels * pixelsPerUnit / MaxSpriteScale)));
}

std::shared_ptr<Sprite> SpriteLibrary::RoundedRect(float radius) {
  // The first number tells the kinds apart, so a rectangle and a circle of equal size do not share
  // a slot. The scale is not in the key: a cached sprite keeps the one it was made at.
  auto& slot = made[{0, radius, 0.0f}];
  // A failed sprite leaves the slot null, so the next request tries again.
  if (!slot) slot = MakeRoundedRectSprite(radius, atlas, atlas->SpritePixelsPerUnit());
  return slot;
}

std::shared_ptr<Sprite> SpriteLibrary::RoundedFrame(float radius, float thickness) {
  auto& slot = made[{1, radius, thickness}];
  if (!slot) slot = MakeRoundedFrameSprite(radius, thickness, atlas, atlas->SpritePixelsPerUnit());
  return slot;
}

std::shared_ptr<Sprite> SpriteLibrary::Circle(float diameter) {
  auto& slot = made[{2, diameter, 0.0f}];
  if (!slot) slot = MakeCircleSprite(diameter, atlas, atlas->SpritePixelsPerUnit());
  return slot;
}

std::shared_ptr<Sprite> SpriteLibrary::Icon(EIcon icon, int pixels) {
  // Icons count up from 3, after the three shapes; a new shape kind must not take a number in that
  // range. The key holds the requested size, not the scaled one.
  auto& slot = made[{3 + static_cast<int>(icon), static_cast<float>(pixels), 0.0f}];
  if (!slot)
    slot = MakeIconSprite(icon, ScaledSpritePixels(pixels, atlas->SpritePixelsPerUnit()), atlas);
  return slot;
}
