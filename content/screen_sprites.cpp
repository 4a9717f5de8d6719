#include "content/screen_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/texture.h"
#include "platform/ui/atlas.h"
#include "platform/ui/sprite.h"

namespace screen_sprites {

namespace {

// --- Signed distances in units of the picture (negative inside)
// -----------------------------------

float Circle(Vector2 p, Vector2 c, float r) { return (p - c).Length() - r; }

float Box(Vector2 p, Vector2 c, Vector2 half, float r) {
  const Vector2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
  const Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float Segment(Vector2 p, Vector2 a, Vector2 b, float r) {
  const Vector2 pa = p - a, ba = b - a;
  const float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
  return (pa - ba * h).Length() - r;
}

/// Distance to a closed polygon, signed by the even-odd rule.
float Polygon(Vector2 p, const std::vector<Vector2>& v) {
  float best = 1e9f;
  bool inside = false;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    best = std::min(best, Segment(p, v[j], v[i], 0));
    if ((v[i].y > p.y) != (v[j].y > p.y) &&
        p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside ? -best : best;
}

float Union(float a, float b) { return std::min(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }

float IconDistance(EGameIcon icon, Vector2 p) {
  switch (icon) {
    case EGameIcon::PAUSE:
      return Union(Box(p, {0.35f, 0.5f}, {0.09f, 0.3f}, 0.04f),
                   Box(p, {0.65f, 0.5f}, {0.09f, 0.3f}, 0.04f));
    case EGameIcon::POWER:  // a lightning bolt
      return Polygon(p, {{0.58f, 0.94f},
                         {0.22f, 0.46f},
                         {0.46f, 0.46f},
                         {0.38f, 0.06f},
                         {0.80f, 0.58f},
                         {0.54f, 0.58f}}) -
             0.015f;
    case EGameIcon::BOUNCE: {  // a ball rising off the ground, with the dots of its path
      float d = Circle(p, {0.62f, 0.66f}, 0.2f);
      d = Union(d, Box(p, {0.5f, 0.09f}, {0.42f, 0.045f}, 0.045f));
      d = Union(d, Union(Circle(p, {0.12f, 0.5f}, 0.04f), Circle(p, {0.2f, 0.32f}, 0.05f)));
      d = Union(d, Union(Circle(p, {0.34f, 0.3f}, 0.055f), Circle(p, {0.44f, 0.44f}, 0.06f)));
      return d;
    }
    case EGameIcon::KIT:  // a shirt
      return Subtract(Polygon(p, {{0.3f, 0.86f},
                                  {0.08f, 0.68f},
                                  {0.2f, 0.5f},
                                  {0.3f, 0.57f},
                                  {0.3f, 0.1f},
                                  {0.7f, 0.1f},
                                  {0.7f, 0.57f},
                                  {0.8f, 0.5f},
                                  {0.92f, 0.68f},
                                  {0.7f, 0.86f}}) -
                          0.02f,
                      Circle(p, {0.5f, 0.9f}, 0.12f));
    case EGameIcon::BALL: {  // a football: a ring with a pentagon and its seams
      float d = std::fabs(Circle(p, {0.5f, 0.5f}, 0.38f)) - 0.045f;
      std::vector<Vector2> pentagon;
      for (int i = 0; i < 5; ++i) {
        const float a = 1.5708f + i * 1.2566f;
        pentagon.push_back({0.5f + 0.14f * std::cos(a), 0.5f + 0.14f * std::sin(a)});
        d = Union(d, Segment(p, pentagon.back(),
                             {0.5f + 0.36f * std::cos(a), 0.5f + 0.36f * std::sin(a)}, 0.03f));
      }
      return Union(d, Polygon(p, pentagon));
    }
    case EGameIcon::PLAYER:  // head and shoulders
      return Union(Circle(p, {0.5f, 0.66f}, 0.17f),
                   Subtract(Box(p, {0.5f, 0.16f}, {0.32f, 0.26f}, 0.24f),
                            Box(p, {0.5f, -0.1f}, {0.5f, 0.1f}, 0)));
    case EGameIcon::HAND: {  // a hand pointing up: the index finger, the folded fingers, the thumb
      float d = Box(p, {0.44f, 0.7f}, {0.085f, 0.26f}, 0.085f);
      d = Union(d, Box(p, {0.55f, 0.3f}, {0.25f, 0.24f}, 0.14f));
      for (const float x : {0.58f, 0.7f}) d = Union(d, Box(p, {x, 0.5f}, {0.06f, 0.1f}, 0.06f));
      d = Union(d, Segment(p, {0.33f, 0.36f}, {0.2f, 0.5f}, 0.065f));
      return d;
    }
    case EGameIcon::TROPHY: {  // a cup with two handles on a stem and a base
      float d = Subtract(Box(p, {0.5f, 0.66f}, {0.23f, 0.21f}, 0.16f),
                         Box(p, {0.5f, 0.95f}, {0.3f, 0.08f}, 0));
      d = Union(d, Box(p, {0.5f, 0.84f}, {0.25f, 0.035f}, 0.03f));
      for (const float x : {0.25f, 0.75f})
        d = Union(d, std::fabs(Circle(p, {x, 0.67f}, 0.1f)) - 0.035f);
      d = Union(d, Box(p, {0.5f, 0.36f}, {0.05f, 0.1f}, 0.02f));
      return Union(d, Box(p, {0.5f, 0.18f}, {0.19f, 0.05f}, 0.03f));
    }
    case EGameIcon::HOME:
      return Union(Polygon(p, {{0.5f, 0.88f}, {0.1f, 0.5f}, {0.9f, 0.5f}}) - 0.02f,
                   Subtract(Box(p, {0.5f, 0.32f}, {0.28f, 0.22f}, 0.03f),
                            Box(p, {0.5f, 0.2f}, {0.08f, 0.12f}, 0.02f)));
  }
  return 1;
}

/// A picture of `width` x `height` pixels from a colour function at pixel centres (rows from the
/// bottom up), packed into the atlas.
std::shared_ptr<Sprite> Pack(UIAtlas& atlas, int width, int height,
                             const std::function<Color(Vector2)>& shade) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Color c = shade({x + 0.5f, y + 0.5f});
      std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      px[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
      px[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
      px[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
      px[3] = static_cast<std::uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255 + 0.5f);
    }
  const AtlasRegion region = atlas.Add(width, height, rgba.data());
  if (!region.IsValid()) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->Source = region.Page;
  sprite->Region = {static_cast<float>(region.X), static_cast<float>(region.Y),
                    static_cast<float>(width), static_cast<float>(height)};
  return sprite;
}

/// Coverage of a pixel whose centre lies `d` pixels from an edge (one-pixel anti-aliasing).
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

/// `top` over `bottom` with `top`'s alpha scaled by `coverage`.
Color Over(Color bottom, Color top, float coverage) {
  const float a = top.a * coverage;
  const float outA = a + bottom.a * (1 - a);
  if (outA <= 0) return Color::Clear();
  const auto mix = [&](float t, float b) { return (t * a + b * bottom.a * (1 - a)) / outA; };
  return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), outA};
}

}  // namespace

std::shared_ptr<Sprite> Icon(UIAtlas& atlas, EGameIcon icon, int pixels) {
  pixels = std::clamp(ScaledSpritePixels(pixels, atlas.SpritePixelsPerUnit()), 8, 512);
  const float size = static_cast<float>(pixels);
  return Pack(atlas, pixels, pixels, [&](Vector2 p) {
    return Color(1, 1, 1, Cover(IconDistance(icon, p / size) * size));
  });
}

std::shared_ptr<Sprite> Toggle(UIAtlas& atlas, bool on, float width, float height) {
  const float ppu = atlas.SpritePixelsPerUnit();
  const int w = std::max(8, static_cast<int>(std::lround(width * ppu)));
  const int h = std::max(8, static_cast<int>(std::lround(height * ppu)));
  const float unit = ppu * 0.5f;  // the shadow and knob insets below are for 2 pixels a unit
  const float r = h * 0.5f - 1;
  const Color track = on ? Color::FromHex(0x34C759) : Color::FromHex(0xB8BFCC);
  const Vector2 knob{on ? w - r - 1 : r + 1, h * 0.5f};
  auto sprite = Pack(atlas, w, h, [&](Vector2 p) {
    Color c =
        Over(Color::Clear(), track, Cover(Box(p, {w * 0.5f, h * 0.5f}, {w * 0.5f - 1, r}, r)));
    c = Over(c, Color(0, 0, 0, 0.18f),
             Cover(Circle(p, knob + Vector2{0, -3 * unit}, r - 5 * unit)));  // knob shadow
    return Over(c, Color::White(), Cover(Circle(p, knob, r - 7 * unit)));
  });
  if (sprite) sprite->PixelsPerUnit = ppu;
  return sprite;
}

std::shared_ptr<Texture> CoachBackground(Color primary, Color secondary, int width, int height) {
  // Painted when first shown: the main menu shows one coach's card, the rest wait for the popup
  // or the carousel.
  auto texture = Texture::PaintedOnFirstUse(width, height, [=](Texture& picture) {
    const float radius = width * 0.12f;
    const Vector2 centre{width * 0.5f, height * 0.5f};
    const Vector2 light{width * 0.5f, height * 0.42f};
    // The card is in the coach's second colour, so the kit (the first colour) stands out on it.
    const Color top = Color::Lerp(secondary, Color::White(), 0.3f);
    const Color bottom = Color::Lerp(secondary, Color::Black(), 0.25f);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Vector2 p{x + 0.5f, y + 0.5f};
        const float edge = Box(p, centre, centre, radius);
        const float inside = Cover(edge);
        if (inside <= 0) continue;
        Color c = Color::Lerp(bottom, top, p.y / height);
        // Faint diagonal bands and a spotlight behind the coach.
        const float band = std::fmod((p.x + p.y) / (width * 0.18f), 2.0f) < 1 ? 0.06f : 0;
        c = Color::Lerp(c, Color::White(), band);
        const float glow = std::max(0.0f, 1 - (p - light).Length() / (width * 0.55f));
        c = Color::Lerp(c, Color::White(), 0.35f * glow * glow);
        // A rim of the kit colour, 6 pixels wide, along the edge.
        c = Color::Lerp(primary, c, Cover(edge + 6));
        c.a = inside;
        picture.SetPixel(x, y, c);
      }
  });
  texture->Mipmaps = false;  // shown at about its own size on the cards
  return texture;
}

}  // namespace screen_sprites
