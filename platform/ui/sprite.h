// Sprites: a picture (or a region of one) for an Image, with an optional 9-slice border; and
// sprites made by code: rounded rectangles, circles, rings and icons as white anti-aliased shapes
// that the Image's colour tints. Made while screens are built; the UI system's SpriteLibrary packs
// them into its atlas (one draw call with the text) and hands out one shared sprite per shape.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "platform/math.h"
#include "platform/texture.h"
#include "platform/ui/draw.h"

class UIAtlas;

struct Sprite {
  std::shared_ptr<Texture> Source;
  UIRect Region;  // texture pixels; an empty region is the whole texture
  /// 9-slice border in texture pixels: these margins keep their size while the middle stretches.
  float BorderLeft = 0, BorderBottom = 0, BorderRight = 0, BorderTop = 0;
  /// Texture pixels per canvas unit: a border of B pixels is drawn B / PixelsPerUnit units wide.
  float PixelsPerUnit = 1;

  bool HasBorder() const {
    return BorderLeft > 0 || BorderBottom > 0 || BorderRight > 0 || BorderTop > 0;
  }
  /// The region in texture pixels (the whole texture when Region is empty).
  UIRect PixelRect() const;
  /// Normalised texture coordinates of the region (v up).
  Vector2 UVMin() const;
  Vector2 UVMax() const;

  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture);
};

/// Code-made icons, drawn white on transparent in a square.
enum class EIcon {
  CROSS,
  CHECK,
  PLUS,
  MINUS,
  CHEVRON_LEFT,
  CHEVRON_RIGHT,
  PLAY,
  STAR,
  HEART,
  GEAR,
  LOCK,
  COIN,
  GEM,
  SHARE,
  SOUND,
  MUSIC,
  VIBRATION,
  COUNT
};

/// A shape from a signed distance (pixels; negative inside) over a `width` x `height` picture,
/// with p in pixels from the bottom-left corner. With `atlas` the picture goes into it, otherwise
/// into a texture of its own. Null when the atlas is full.
std::shared_ptr<Sprite> MakeShapeSprite(int width, int height,
                                        const std::function<float(Vector2 p)>& signedDistance,
                                        UIAtlas* atlas = nullptr);
/// A rounded rectangle with corner `radius` (canvas units), 9-sliced so it stretches to any size.
/// Drawn at `pixelsPerUnit` texture pixels per unit (2 keeps corners crisp up to 2x screens).
std::shared_ptr<Sprite> MakeRoundedRectSprite(float radius, UIAtlas* atlas = nullptr,
                                              float pixelsPerUnit = 2);
/// A rounded frame: the rim of a rounded rectangle, `thickness` units wide.
std::shared_ptr<Sprite> MakeRoundedFrameSprite(float radius, float thickness,
                                               UIAtlas* atlas = nullptr, float pixelsPerUnit = 2);
/// A disc of `diameter` units, sliced at its radius: stretched it becomes a pill.
std::shared_ptr<Sprite> MakeCircleSprite(float diameter, UIAtlas* atlas = nullptr,
                                         float pixelsPerUnit = 2);
/// An icon in a square of `pixels` texture pixels.
std::shared_ptr<Sprite> MakeIconSprite(EIcon icon, int pixels = 128, UIAtlas* atlas = nullptr);

/// Texture pixels per canvas unit at which to make sprites for a screen of `screen` pixels: the
/// most screen pixels a unit covers on it (by width or by height against the 1080 x 1920
/// reference), within MinSpriteScale..MaxSpriteScale; MaxSpriteScale for no screen.
inline constexpr float MinSpriteScale = 0.5f, MaxSpriteScale = 2.0f;
float SpriteScaleForScreen(Vector2 screen);
/// Pixels for a picture of `referencePixels` at MaxSpriteScale, made at `pixelsPerUnit` (at least
/// 8).
int ScaledSpritePixels(int referencePixels, float pixelsPerUnit);

/// One shared sprite per shape, packed into one atlas at the atlas's sprite scale, so a 9-slice
/// border or an icon covers the same canvas units at any scale. Owned by the UI system
/// (UISystem::Sprites).
class SpriteLibrary {
 public:
  explicit SpriteLibrary(UIAtlas& atlas) : atlas(&atlas) {}
  std::shared_ptr<Sprite> RoundedRect(float radius);
  std::shared_ptr<Sprite> RoundedFrame(float radius, float thickness);
  std::shared_ptr<Sprite> Circle(float diameter);
  /// An icon of `pixels` at MaxSpriteScale (128: a 64-unit square), made at the atlas's scale.
  std::shared_ptr<Sprite> Icon(EIcon icon, int pixels = 128);

 private:
  UIAtlas* atlas;
  std::map<std::tuple<int, float, float>, std::shared_ptr<Sprite>> made;
};
