/*
 * Gives catalogue items their pictures in two ways. Flags and card backgrounds are computed pixel
 * by pixel from a paint function, either when first shown or a few per frame ahead of that. Faces,
 * kits and footballs are filmed: a camera in a studio far from the road takes one shot per frame
 * into each item's render texture, then the studio switches itself off until the GPU's contents
 * have to be made again. AssignPictures must run before the painter and the studio are built,
 * because both work from the textures it puts on the items.
 */
#include "content/item_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "content/catalogue_loader.h"
#include "content/footballer.h"
#include "content/meshes.h"
#include "customisation/unlockable_button.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/texture.h"

using Code::Game::ItemLook;

namespace item_pictures {

namespace {

constexpr Vector3 StudioAt{900, 0, 0};   // far off the road and the other stages
constexpr Vector3 BallSpot{3, 0.6f, 0};  // studio space, clear of the footballer

// --- painting
// --------------------------------------------------------------------------------------

using Paint = std::function<Color(float u, float v)>;  // u, v in 0..1, v up

// Adding 0.5 before the cast rounds to the nearest step, so 0.5 becomes 128; the clamp keeps
// out-of-range colours from wrapping.
std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

/// Writes `paint` into `texture`'s pixels, each the mean of `grid` x `grid` samples spread over it
/// (one at its centre for 1).
void FillPixels(Texture& texture, const Paint& paint, int grid) {
  // Width and height count samples, not pixels: a 64-pixel row with a grid of 4 has 256 samples,
  // and x steps by 4 while out moves on by one RGBA pixel. Rows are written from v = 0, the
  // picture's bottom, upwards.
  const int width = texture.Width() * grid, height = texture.Height() * grid;
  std::uint8_t* out = texture.Pixels().data();
  const float du = 1.0f / static_cast<float>(width), dv = 1.0f / static_cast<float>(height);
  const float share = 1.0f / static_cast<float>(grid * grid);
  for (int y = 0; y < height; y += grid)
    for (int x = 0; x < width; x += grid, out += 4) {
      float sum[4] = {};
      for (int j = 0; j < grid; ++j)
        for (int i = 0; i < grid; ++i) {
          const Color c = paint((static_cast<float>(x + i) + 0.5f) * du,
                                (static_cast<float>(y + j) + 0.5f) * dv);
          sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
        }
      for (int k = 0; k < 4; ++k) out[k] = Byte(sum[k] * share);
    }
}

/// A picture painted from `paint` the first time it is shown (or painted ahead).
std::shared_ptr<Texture> PaintLater(int width, int height, Paint paint, int grid = 1) {
  return Texture::PaintedOnFirstUse(
      width, height,
      [paint = std::move(paint), grid](Texture& texture) { FillPixels(texture, paint, grid); });
}

float Distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

/// A five-pointed star of outer radius `r` at (cx, cy), in flag units (x scaled by the aspect).
bool InStar(float x, float y, float cx, float cy, float r) {
  // The quarter turn makes one point face straight up. The folded angle a then runs from -36 to 36
  // degrees, with 0 on the axis of the nearest point.
  const float angle = std::atan2(y - cy, x - cx) + std::numbers::pi_v<float> / 2;
  const float sector = 2 * std::numbers::pi_v<float> / 5;
  const float a = std::fmod(std::fabs(angle) + sector * 10, sector) - sector / 2;
  // The outline falls from r on a point's axis to 0.38 r / cos 36°, about 0.47 r, midway between
  // two points. For r = 0.12 that is 0.12 down to about 0.056.
  const float edge = r * 0.38f / std::cos(std::fabs(a)) * 1.0f;
  const float radius = std::lerp(edge, r, std::max(0.0f, 1 - std::fabs(a) / (sector / 2)));
  return Distance(x, y, cx, cy) < radius;
}

Paint FlagPaint(const ItemLook& look, float aspect) {
  // The colours are copied into the returned function, so it can be run long after the look is
  // gone. The pattern is compared only here, once per picture and not for each pixel.
  const Color p = look.Primary, s = look.Secondary, t = look.Tertiary;
  const std::string& pattern = look.Pattern;
  if (pattern == "h3")
    return [=](float, float v) { return v > 2.0f / 3 ? p : v > 1.0f / 3 ? s : t; };
  if (pattern == "h3-wide") return [=](float, float v) { return v > 0.75f || v < 0.25f ? p : s; };
  if (pattern == "h2") return [=](float, float v) { return v > 0.5f ? p : s; };
  if (pattern == "v3")
    return [=](float u, float) { return u < 1.0f / 3 ? p : u < 2.0f / 3 ? s : t; };
  if (pattern == "v2") return [=](float u, float) { return u < 0.4f ? p : s; };
  if (pattern == "cross")  // a Nordic cross, its upright towards the hoist
    return [=](float u, float v) {
      // Multiplying by the aspect measures x in flag heights, which gives both arms the same
      // thickness. At an aspect of 1.5 each is 0.2 of the height, so the upright takes about 0.133
      // of the width.
      return std::fabs(v - 0.5f) < 0.1f || std::fabs((u - 0.36f) * aspect) < 0.1f ? s : p;
    };
  if (pattern == "centre-cross")
    return [=](float u, float v) {
      return std::fabs((u - 0.5f) * aspect) < 0.1f || std::fabs(v - 0.5f) < 0.1f ? s : p;
    };
  if (pattern == "saltire")
    return [=](float u, float v) {
      // With k = 1 / aspect the two lines meet the corners: at u = 1, x is aspect / 2 and x * k is
      // 0.5. The 0.09 is measured vertically, not square to the line.
      const float x = (u - 0.5f) * aspect, y = v - 0.5f, k = 1 / aspect;
      const float d = std::min(std::fabs(y - x * k), std::fabs(y + x * k));
      return d < 0.09f ? s : p;
    };
  if (pattern == "wedge")  // two bands with a triangle at the hoist
    return [=](float u, float v) {
      if (u < 0.5f * (1 - std::fabs(v - 0.5f) * 2)) return t;
      return v > 0.5f ? p : s;
    };
  if (pattern == "sun")
    return [=](float u, float v) {
      const float x = (u - 0.5f) * aspect, y = v - 0.5f;
      const float r = std::hypot(x, y);
      const float ray = std::cos(std::atan2(y, x) * 12);
      return r < 0.16f || (r < 0.3f && ray > 0.55f) ? s : p;
    };
  if (pattern == "crescent")
    return [=](float u, float v) {
      // The moon is one disc with a second cut out of it, shifted right. On the left it runs from
      // 0.62 - 0.25 = 0.37 to 0.69 - 0.2 = 0.49; on the right the cut reaches 0.89, past the
      // moon's 0.87, so the crescent opens towards the star.
      const float x = u * aspect, y = v;
      const bool moon = Distance(x, y, 0.62f, 0.5f) < 0.25f && Distance(x, y, 0.69f, 0.5f) > 0.2f;
      return moon || InStar(x, y, 0.98f, 0.5f, 0.12f) ? s : p;
    };
  if (pattern == "dragon")  // two fields and a red beast across them
    return [=](float u, float v) {
      const float x = (u - 0.5f) * aspect, y = v - 0.5f;
      const bool body = std::fabs(y - 0.05f * std::sin(x * 9)) < 0.09f && std::fabs(x) < 0.42f;
      const bool head = Distance(x, y, 0.42f, 0.12f) < 0.1f;
      const bool wing = y > 0 && y < 0.28f - std::fabs(x + 0.05f) * 0.9f;
      // The pattern repeats every 0.2 and is filled for the first 0.05, mirrored about the middle:
      // one leg 0.1 wide at the centre and one on each side from 0.2 to 0.25.
      const bool legs =
          y < 0 && y > -0.24f && std::fmod(std::fabs(x) * 10, 2.0f) < 0.5f && std::fabs(x) < 0.36f;
      if (body || head || wing || legs) return t;
      return v > 0.5f ? p : s;
    };
  Debug::LogWarning("Flag pattern \"" + pattern + "\" is unknown; painted in its first colour");
  return [=](float, float) { return p; };
}

Paint CardPaint(const ItemLook& look, float aspect) {
  const Color p = look.Primary, s = look.Secondary, t = look.Tertiary;
  const std::string& pattern = look.Pattern;
  // Mown pitch bands and no lines: a line would run through the name or the records.
  if (pattern == "stripes")
    return [=](float, float v) { return static_cast<int>(v * 8) % 2 ? p : s; };
  if (pattern == "gradient")
    return [=](float u, float v) {
      const Color c = Color::Lerp(s, p, v);
      return Color::Lerp(c, t, 0.18f * std::max(0.0f, 1 - Distance(u, v, 0.5f, 0.85f) * 2));
    };
  if (pattern == "checks")
    return [=](float u, float v) {
      const int cell = (static_cast<int>(u * aspect * 12) + static_cast<int>(v * 12)) % 2;
      const Color c = cell ? p : s;
      return std::fabs(v - 0.18f) < 0.012f ? t : c;
    };
  if (pattern == "diagonal")
    return [=](float u, float v) {
      const float d = std::fmod(u * aspect + v + 4, 0.25f);
      const Color c = d < 0.125f ? p : s;
      return std::fabs(u * aspect + v - 1.1f) < 0.02f ? t : c;
    };
  if (pattern == "rays")
    return [=](float u, float v) {
      // Angles are taken around a point above the card's middle. The cosine of 14 times the angle
      // is positive in 14 sectors, which gives 14 rays of each colour; the third colour glows at
      // the centre and is gone 0.25 card heights away.
      const float a = std::atan2(v - 0.62f, (u - 0.5f) * aspect);
      const Color c = std::cos(a * 14) > 0 ? p : s;
      return Color::Lerp(
          c, t, 0.5f * std::max(0.0f, 1 - Distance(u * aspect, v, 0.5f * aspect, 0.62f) * 4));
    };
  Debug::LogWarning("Card background pattern \"" + pattern +
                    "\" is unknown; painted in its first colour");
  return [=](float, float) { return p; };
}

/// `paint` inside a rectangle of `width` x `height` pixels with corners of `radius` pixels rounded
/// off: outside them it is transparent, with a one-pixel soft edge.
Paint WithRoundCorners(Paint paint, int width, int height, float radius) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return [=, paint = std::move(paint)](float u, float v) {
    Color c = paint(u, v);
    // The distance past the rounded edge, from the nearest corner's centre.
    const float x = std::max(0.0f, std::fabs(u * w - w / 2) - (w / 2 - radius));
    const float y = std::max(0.0f, std::fabs(v * h - h / 2) - (h / 2 - radius));
    const float outside = std::hypot(x, y) - radius;
    // Alpha is 1 up to half a pixel inside the edge, 0.5 on it and 0 half a pixel outside. On the
    // straight sides the outermost pixel's centre lies exactly half a pixel inside, so they stay
    // opaque. This holds only if width and height are those of the texture being painted.
    c.a *= std::clamp(0.5f - outside, 0.0f, 1.0f);
    return c;
  };
}

template <class Item>
void Film(const std::vector<std::shared_ptr<Item>>& items) {
  for (const auto& item : items)
    if (!item->Texture) item->Texture = std::make_shared<RenderTexture>(ItemPixels, ItemPixels);
}

}  // namespace

std::shared_ptr<Texture> PaintFlag(const ItemLook& look, int width, int height) {
  return PaintLater(width, height, FlagPaint(look, static_cast<float>(width) / height));
}

std::shared_ptr<Texture> PaintCardBackground(const ItemLook& look, int width, int height) {
  return PaintLater(width, height,
                    WithRoundCorners(CardPaint(look, static_cast<float>(width) / height), width,
                                     height, CardCornerShare * static_cast<float>(width)));
}

namespace {
/// The power of two nearest `pixels` (by ratio), at least 8.
int NearestPowerOfTwo(float pixels) {
  // Doubling stops at the geometric midpoint between two powers: 90 gives 64, since 128 exceeds 90
  // x 1.414 = 127.3, while 91 gives 128. Zero or less gives 8.
  int side = 8;
  while (side * 2 <= pixels * std::numbers::sqrt2_v<float>) side *= 2;
  return side;
}
}  // namespace

// Pictures that are already set are kept, so a second call replaces nothing.
void AssignPictures(CatalogueLists& catalogue, float smallFlagPixelsPerUnit) {
  Film(catalogue.Bodies);
  Film(catalogue.Clothes);
  Film(catalogue.Footballs);
  // The sides are rounded separately, so the texture's shape can differ from the flag's. The paint
  // below therefore uses the flag's own aspect, which looks right once the texture is stretched to
  // the flag.
  const int smallWidth = NearestPowerOfTwo(SmallFlagSize.x * smallFlagPixelsPerUnit);
  const int smallHeight = NearestPowerOfTwo(SmallFlagSize.y * smallFlagPixelsPerUnit);
  for (const auto& country : catalogue.Countries) {
    if (!country->Texture) country->Texture = PaintFlag(country->Look);
    if (!country->SmallTexture) {
      // Drawn at about its own size: each pixel the mean of 4 x 4 samples, for smooth edges.
      country->SmallTexture = PaintLater(
          smallWidth, smallHeight, FlagPaint(country->Look, SmallFlagSize.x / SmallFlagSize.y), 4);
      country->SmallTexture->Mipmaps = false;
    }
  }
  for (const auto& background : catalogue.PlayercardBackgrounds)
    if (!background->Texture) background->Texture = PaintCardBackground(background->Look);
}

// --- painting ahead ------------------------------------------------------------------------------

void PicturePainter::Update() {
  // The condition is asked again each frame, so painting pauses whenever it turns false; with no
  // condition set, nothing is painted ahead.
  if (Pending.empty() || !StartWhen || !StartWhen()) return;
  for (int painted = 0; painted < PerFrame && !Pending.empty(); ++painted) {
    // The list does not keep pictures alive. One that has gone is dropped, but still uses up one
    // of this frame's turns.
    if (const std::shared_ptr<Texture> picture = Pending.front().lock()) picture->Paint();
    Pending.erase(Pending.begin());
  }
}

PicturePainter& BuildPicturePainter(Scene& scene, const CatalogueLists& catalogue) {
  PicturePainter& painter = scene.CreateObject("PicturePainter").AddComponent<PicturePainter>();
  for (const auto& country : catalogue.Countries) painter.Pending.push_back(country->Texture);
  for (const auto& background : catalogue.PlayercardBackgrounds)
    painter.Pending.push_back(background->Texture);
  return painter;
}

// --- the studio ----------------------------------------------------------------------------------

void ItemPictureStudio::Start() {
  Renderer* renderer = scene().TryService<Renderer>();
  if (!renderer) return;  // headless: nothing is drawn, nothing is lost
  // The renderer may outlive the studio: the listener holds a handle that turns null with it.
  renderer->GpuRestored.AddListener([studio = Handle<ItemPictureStudio>(this)] {
    if (ItemPictureStudio* self = studio.Get()) self->FilmAgain();
  });
}

void ItemPictureStudio::FilmAgain() {
  // Starting from the first shot refills every target. The object has to be switched on again
  // because LateUpdate turns it off after the last shot.
  next = 0;
  gameObject().SetActive(true);
}

void ItemPictureStudio::LateUpdate() {
  // The shot set up here is drawn in this frame's render step; the next frame sets up the next.
  if (scene().Time().FrameCount <= FramesBeforeFilming) return;
  // Checked before a shot is taken, so the lens is switched off a frame after the last shot was
  // set up, once that shot has been drawn.
  if (Done()) {
    if (Lens) Lens->SetEnabled(false);
    gameObject().SetActive(false);  // the studio's models cost nothing from now on
    return;
  }
  const Shot& shot = Shots[static_cast<std::size_t>(next++)];
  if (Footballer) {
    Footballer->gameObject().SetActive(shot.Ball < 0);
    Code::Game::UI::WearVariant(Footballer, "Body", shot.FaceID);
    Code::Game::UI::WearVariant(Footballer, "Clothing", shot.KitID);
  }
  if (Ball) {
    Ball->gameObject().SetActive(shot.Ball >= 0);
    if (shot.Ball >= 0 && shot.Ball < static_cast<int>(Balls.size())) {
      Ball->SharedMesh = Balls[static_cast<std::size_t>(shot.Ball)].first;
      if (BallModels) BallModels->Make(Ball->SharedMesh.get());
      Ball->SharedMaterial = Balls[static_cast<std::size_t>(shot.Ball)].second;
    }
  }
  if (!Lens) return;
  Transform& eye = Lens->transform();
  // Shots are given in studio space, so the studio's position is added to the eye; it cancels out
  // of the viewing direction.
  eye.SetPosition(transform().Position() + shot.Eye);
  eye.SetRotation(Quaternion::LookRotation(shot.LookAt - shot.Eye));
  Lens->FieldOfView = shot.FieldOfView;
  Lens->TargetTexture = shot.Target;
  Lens->SetEnabled(true);
}

ItemPictureStudio& BuildPictureStudio(Scene& scene, const CatalogueLists& catalogue,
                                      FootballerParts* parts) {
  GameObject& root = scene.CreateObject("ItemPictureStudio");
  root.transform().SetPosition(StudioAt);
  ItemPictureStudio& studio = root.AddComponent<ItemPictureStudio>();

  // Each variant keeps its item's ID, which is what a shot later names to dress the footballer.
  const auto variants = [](const auto& items) {
    std::vector<FootballerVariant> out;
    for (const auto& item : items)
      out.push_back({item->ID, item->Look.Primary, item->Look.Secondary, item->Look.Tertiary,
                     item->Look.Pattern});
    return out;
  };
  FootballerLook look;
  look.Name = "StudioFootballer";
  look.BlobShadow = false;
  GameObject& model =
      BuildFootballer(scene, look, variants(catalogue.Bodies), variants(catalogue.Clothes), parts);
  model.transform().SetParent(&root.transform(), false);
  model.transform().SetLocalPosition({});
  studio.Footballer = &model.transform();

  GameObject& ball = scene.CreateObject("StudioBall", &root.transform());
  ball.transform().SetLocalPosition(BallSpot);
  ball.transform().SetRotation(Quaternion::Euler(-18, 32, 0));
  studio.Ball = &ball.AddComponent<MeshRenderer>();

  GameObject& lensObject = scene.CreateObject("StudioCamera", &root.transform());
  Camera& lens = lensObject.AddComponent<Camera>();
  // Matches the square render textures that Film makes.
  lens.Aspect = 1;
  lens.NearClip = 0.1f;
  lens.FarClip = 8;
  lens.ClearToSky = false;
  lens.ClearColor = Color::Clear();  // the button's well shows through around the item
  lens.Depth = -2;
  lens.SetEnabled(false);
  studio.Lens = &lens;

  // Every face is filmed in the first kit and every kit on the first face, so pictures in a row
  // differ only in the item being sold.
  const std::string firstFace = catalogue.Bodies.empty() ? "" : catalogue.Bodies.front()->ID;
  const std::string firstKit = catalogue.Clothes.empty() ? "" : catalogue.Clothes.front()->ID;
  // Null for a missing texture or one that is not a render texture; such an item gets no shot and
  // keeps what it has.
  const auto target = [](const std::shared_ptr<Texture>& texture) {
    return std::dynamic_pointer_cast<RenderTexture>(texture);
  };
  for (const auto& face : catalogue.Bodies)
    if (auto t = target(face->Texture))
      studio.Shots.push_back({t, face->ID, firstKit, -1, {0.05f, 1.7f, 1.05f}, {0, 1.63f, 0}, 28});
  for (const auto& kit : catalogue.Clothes)
    if (auto t = target(kit->Texture))
      studio.Shots.push_back({t, firstFace, kit->ID, -1, {0.3f, 1.25f, 2.4f}, {0, 1.02f, 0}, 24});
  for (std::size_t i = 0; i < catalogue.Footballs.size(); ++i) {
    const auto& football = catalogue.Footballs[i];
    // Every football is added, even one that gets no shot, so that the index in a shot matches
    // this list: if football 0 is skipped, football 1 still finds its mesh and material at 1.
    studio.Balls.emplace_back(football->Mesh, football->Material);
    if (auto t = target(football->Texture))
      studio.Shots.push_back(
          {t, "", "", static_cast<int>(i), BallSpot + Vector3{0.1f, 0.12f, 0.62f}, BallSpot, 26});
  }
  return studio;
}

}  // namespace item_pictures
