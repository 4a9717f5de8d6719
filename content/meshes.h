// Procedural low-poly meshes: primitives (box, sphere, capsule, cylinder, dome), the football with
// its panel patterns, sand dunes, goals with nets, the striped grass road and roadside decoration.
// Content code calls these while assembling the scene; each returns a fresh mesh the caller owns.
// Units are world units (metres), y up, the road along +z; faceted (flat-shaded) unless noted.
// MeshesOnFirstUse holds meshes that are made only when first needed (the footballs not worn).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/render.h"
#include "platform/texture.h"

namespace meshes {

// --- Primitives ----------------------------------------------------------------------------------

/// A box of `size`, centred on the origin.
std::shared_ptr<Mesh> MakeBox(Vector3 size, Color color);
/// A geodesic sphere centred on the origin: an icosahedron with each face cut into
/// `frequency` x `frequency` triangles (1 = 20 faces; 3 = 180; 6 = 720).
std::shared_ptr<Mesh> MakeSphere(float radius, int frequency, Color color);
/// A latitude-longitude sphere cap from `fromLatitude` degrees (-90 = whole sphere, 0 = upper
/// half) up to the pole, centred on the sphere's centre; open at the bottom.
std::shared_ptr<Mesh> MakeDome(float radius, float fromLatitude, int segments, int rings,
                               Color color);
/// A capsule along y, centred on the origin; `height` is the whole length, caps included.
std::shared_ptr<Mesh> MakeCapsule(float radius, float height, int segments, Color color);
/// A (possibly tapered) cylinder along y from y = 0 to `height`, with end caps.
std::shared_ptr<Mesh> MakeCylinder(float radiusBottom, float radiusTop, float height, int segments,
                                   Color color);

// --- Football ------------------------------------------------------------------------------------

/// The ball's look: three colours and a pattern name: "panels" (the classic ball: Primary
/// hexagons, Secondary pentagons), "stripes", "swirl", "flames", "stars", "halves" or "plain".
/// An unknown pattern draws as "panels" (with a warning).
struct BallLook {
  Color Primary = Color::White();
  Color Secondary = Color::FromHex(0x111111);
  Color Tertiary = Color::White();
  std::string Pattern = "panels";
};
/// A faceted football of `radius`, centred on the origin (720 faces).
std::shared_ptr<Mesh> MakeBall(float radius, const BallLook& look);

// --- The road and its furniture ------------------------------------------------------------------

/// A smooth sand bump on the ground: footprint `Width` (x) by `Length` (z) centred on the origin,
/// peak `Height` in the middle, zero slope at the rim.
struct DuneShape {
  float Width = 8;
  float Length = 10;
  float Height = 1.2f;
  Color Sand = Color::FromHex(0xF2D08A);
  Color Crest = Color::FromHex(0xFBE7B5);  // the colour near the top
  int Resolution = 14;                     // grid cells along each side
};
/// Height of the dune surface above its base at local (x, z); 0 outside the footprint. The mesh
/// follows this (its rim sits a little below the ground so it never flickers against it), so a
/// physics shape built from it matches what is drawn.
float DuneHeight(const DuneShape& shape, float x, float z);
std::shared_ptr<Mesh> MakeDune(const DuneShape& shape);

/// A goal facing -z (the kicker): posts at x = +-Width/2 on z = 0, crossbar at Height, the net
/// running back to z = Depth.
struct GoalShape {
  float Width = 7.32f;
  float Height = 2.44f;
  float Depth = 2.0f;
  float PostRadius = 0.07f;
  Color PostColor = Color::White();
  Color BackFrameColor = Color::FromHex(0xD9DEE3);
  Color NetColor = Color::White();
  float NetCell = 0.22f;  // units per net mesh cell (the net texture repeats this often)
};
struct GoalMeshes {
  std::shared_ptr<Mesh> Frame;  // opaque: posts, crossbar and the back frame
  std::shared_ptr<Mesh> Net;    // draw with a transparent, double-sided material and MakeNetTexture
};
GoalMeshes MakeGoal(const GoalShape& shape);
/// One net cell: white cords on a faint veil, repeating; `size` pixels square.
std::shared_ptr<Texture> MakeNetTexture(int size = 32);

/// The grass road: `Width` across x (centred), from z = 0 to `Length`, in stripes of two greens
/// across the road, with optional white touchlines `LineInset` inside each edge.
struct RoadShape {
  float Width = 30;
  float Length = 500;
  float StripeLength = 6;
  Color GrassA = Color::FromHex(0x74C94F);
  Color GrassB = Color::FromHex(0x62B843);
  float LineWidth = 0.25f;  // 0: no touchlines
  float LineInset = 1.0f;
  Color LineColor = Color::FromHex(0xF4F8F0);
};
std::shared_ptr<Mesh> MakeRoadStrip(const RoadShape& shape);

/// A corner flag: a pole from y = 0 to `poleHeight` with a two-sided pennant at the top (+x).
std::shared_ptr<Mesh> MakeFlag(float poleHeight, float clothWidth, float clothHeight, Color pole,
                               Color cloth);
/// A training cone on a square foot, y = 0 up to `height`, with a band of `stripe` round the
/// middle.
std::shared_ptr<Mesh> MakeCone(float radius, float height, Color color, Color stripe);
/// A low-poly rock: a jittered, flattened sphere sitting on y = 0. `seed` varies the shape.
std::shared_ptr<Mesh> MakeRock(float radius, Color color, std::uint32_t seed);
/// A palm tree on y = 0: a leaning, ringed trunk and a crown of drooping leaves. `seed` varies it.
std::shared_ptr<Mesh> MakePalm(float height, Color trunk, Color leaves, std::uint32_t seed);

// --- Made on first use ---------------------------------------------------------------------------

/// Meshes made the first time they are needed rather than at start-up. Each is an empty Mesh from
/// the start, so it can be handed out and put on renderers; it is filled by Make, or, when one of
/// the Watched renderers shows it, after the frame's updates and before the frame is drawn. A
/// component on any object of the scene; it switches itself off once every mesh is made.
class MeshesOnFirstUse : public Behaviour {
 public:
  /// An empty mesh that the mesh `make` gives is moved into when first needed.
  std::shared_ptr<Mesh> Add(std::function<std::shared_ptr<Mesh>()> make);
  /// Makes `mesh` now if it is still waiting; nothing otherwise (or for a mesh not added here).
  void Make(const Mesh* mesh);
  /// Meshes not made yet.
  std::size_t Waiting() const { return pending.size(); }

  /// Renderers whose mesh is made before it is drawn.
  std::vector<Handle<MeshRenderer>> Watched;

  void LateUpdate() override;

 private:
  struct Pending {
    std::weak_ptr<Mesh> Target;
    std::function<std::shared_ptr<Mesh>()> Make;
  };
  std::vector<Pending> pending;
};

}  // namespace meshes
