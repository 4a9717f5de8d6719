// The pictures of the catalogue's items on their buttons and in the buy popup, each made once and
// shared by every button that shows the item:
// - faces, kits and footballs are filmed by the game's renderer: a picture studio far off the
//   road holds a footballer and a ball, and its camera takes one item per frame into the item's
//   render texture after start-up (under a second at 60 frames a second), then switches off. A
//   headless run draws nothing, so its render textures stay cheap placeholders of the right size.
// - flags and card backgrounds are flat designs, painted from the item's colours and pattern, the
//   same in every run. Each is painted the first time it is shown (the main menu's player card
//   shows two), and a PicturePainter paints the rest a few a frame once their menu starts to
//   open, so the carousel finds them ready.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

struct CatalogueLists;
class Camera;
class FootballerParts;
class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class RenderTexture;
class Scene;
class Texture;
class Transform;

namespace Code::Game {
struct ItemLook;
}
namespace meshes {
class MeshesOnFirstUse;
}

namespace item_pictures {

inline constexpr int ItemPixels = 256;  // faces, kits and footballs (square)
inline constexpr int FlagWidth = 250, FlagHeight = 150;
/// The main menu's small card shows its flag at this size in canvas units.
inline constexpr Vector2 SmallFlagSize{58, 36};
inline constexpr int CardWidth = 300, CardHeight = 425;
/// A card background's corner radius over its width: the big player card's frame (30 on 600).
inline constexpr float CardCornerShare = 0.05f;

/// Gives every item of `catalogue` its picture texture: render textures for the filmed kinds,
/// painted textures for flags and card backgrounds. Each flag also gets a small one for the main
/// menu's card, sampled as the interface's atlas is (no mipmaps; sides of powers of two, nearest
/// its size at `smallFlagPixelsPerUnit`, the atlas's sprite scale), so that a first start compiles
/// no program variant for it.
void AssignPictures(CatalogueLists& catalogue, float smallFlagPixelsPerUnit);

/// A flag or a card background painted from its look on first use (pattern names as in
/// content/catalogue.json; an unknown one paints the primary colour with a warning). A card
/// background's corners are rounded off (CardCornerShare) and transparent beyond.
std::shared_ptr<Texture> PaintFlag(const Code::Game::ItemLook& look, int width = FlagWidth,
                                   int height = FlagHeight);
std::shared_ptr<Texture> PaintCardBackground(const Code::Game::ItemLook& look,
                                             int width = CardWidth, int height = CardHeight);

/// Paints waiting pictures ahead of their first use, PerFrame of them each frame from the first
/// frame StartWhen gives true (none before: start-up pays for none of them).
class PicturePainter : public Behaviour {
 public:
  std::vector<std::weak_ptr<Texture>> Pending;  // in the order they are painted
  std::function<bool()> StartWhen;
  int PerFrame = 2;

  void Update() override;
};

/// A painter holding the catalogue's painted pictures (flags, then card backgrounds).
PicturePainter& BuildPicturePainter(Scene& scene, const CatalogueLists& catalogue);

/// Films the faces, kits and footballs, one per frame from the third frame, then switches itself
/// off; films them all again when the renderer has made its GPU copies anew.
class ItemPictureStudio : public Behaviour {
 public:
  /// The first frames draw only what the screen shows (no render target, no programs for the
  /// studio's view): the window shows the game sooner. No item button is on screen before then.
  static constexpr int FramesBeforeFilming = 2;
  struct Shot {
    std::shared_ptr<RenderTexture> Target;
    std::string FaceID, KitID;  // what the footballer wears (faces and kits)
    int Ball = -1;              // index into the catalogue's footballs (ball shots)
    Vector3 Eye, LookAt;        // studio space
    float FieldOfView = 30;     // degrees
  };
  std::vector<Shot> Shots;
  Transform* Footballer = nullptr;
  MeshRenderer* Ball = nullptr;
  Camera* Lens = nullptr;
  /// The ball of each ball shot (mesh and material), in catalogue order.
  std::vector<std::pair<std::shared_ptr<Mesh>, std::shared_ptr<Material>>> Balls;
  /// Where the balls' meshes wait to be made, when they are made on first use: each is made
  /// before its shot.
  meshes::MeshesOnFirstUse* BallModels = nullptr;

  /// Shots taken so far; all are taken once Done().
  int Taken() const { return next; }
  bool Done() const { return next >= static_cast<int>(Shots.size()); }

  /// Takes every picture again from the first (their render textures lost what was drawn in
  /// them: the renderer's GPU copies went with a browser's lost WebGL context).
  void FilmAgain();

  /// Hears of the renderer making its GPU copies again, and films again then.
  void Start() override;
  void LateUpdate() override;

 private:
  int next = 0;
};

/// Builds the studio for `catalogue` (after the footballs have their meshes) far off the road; its
/// footballer reuses the part meshes of `parts` when given.
ItemPictureStudio& BuildPictureStudio(Scene& scene, const CatalogueLists& catalogue,
                                      FootballerParts* parts = nullptr);

}  // namespace item_pictures
