// What one road segment looks like (grass road, sand with dunes, palms, rocks and flags, sand
// bumps, goals), combined per chunk of road into one opaque and one net mesh so chunks out of view
// or past the fog are skipped whole. The segment template calls it while building a segment; the
// game adds behaviours and colliders. Metres; segment space runs z = 0..Length, x centred.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "content/meshes.h"
#include "platform/game_object.h"
#include "platform/render.h"
#include "platform/scene.h"

/// The materials every segment shares (so the renderer groups them). Make once, hold for the run.
struct WorldMaterials {
  std::shared_ptr<Material> Ground;  // lit, vertex coloured: grass, sand, dunes, frames, decoration
  std::shared_ptr<Material> Net;     // transparent, double-sided, with the net texture
  std::shared_ptr<Material> Clouds;  // unlit and untouched by fog: they float beyond its end
};
WorldMaterials MakeWorldMaterials();

/// A sand bump on the road, centred at (X, Z) in segment space.
struct DunePlacement {
  float X = 0, Z = 0;
  meshes::DuneShape Shape;
};

/// A goal standing at (X, Z) in segment space, its mouth facing -z (the kicker).
struct GoalPlacement {
  float X = 0, Z = 0;
  meshes::GoalShape Shape;
};

struct SegmentVisualDef {
  float Length = 500;
  meshes::RoadShape Road;  // its Length is taken from the segment's
  float SideWidth = 320;   // sand reaching out beyond each edge of the grass
  Color Sand = Color::FromHex(0xEFCB85);
  Color SandShade = Color::FromHex(0xE3B873);  // the strip of sand along the grass edge
  std::vector<DunePlacement> Dunes;
  std::vector<GoalPlacement> Goals;
  bool Decoration = true;        // side dunes, palms, rocks and flags
  bool Clouds = true;            // a few low-poly clouds high over the segment
  float DecorationSpacing = 36;  // metres between decoration groups along each side
  std::uint32_t Seed = 1;        // varies the decoration between segments
  /// Metres of road per combined mesh (rounded to whole pairs of grass stripes): shorter chunks
  /// cull tighter but cost more draw calls.
  float ChunkLength = 125;
};

/// Builds "SegmentVisuals" under `parent` (segment space = the parent's space): per chunk k a child
/// "Ground k" (opaque: road, sand, dunes, frames, decoration) and, where goals stand, "Nets k"
/// (transparent); and "Clouds" (one mesh). Everything is placed by where it stands along z.
GameObject& BuildSegmentVisuals(Scene& scene, const SegmentVisualDef& def,
                                const WorldMaterials& materials, Transform* parent = nullptr);

/// The same visuals made a piece at a time (the road and its dunes, one goal, a few decorations,
/// one chunk's finish, the clouds), so the work can be spread over the frames before the segment
/// is needed. Place finishes what is left and builds what BuildSegmentVisuals builds.
class SegmentVisualsMaker {
 public:
  explicit SegmentVisualsMaker(SegmentVisualDef def);
  ~SegmentVisualsMaker();
  SegmentVisualsMaker(SegmentVisualsMaker&&) noexcept;
  SegmentVisualsMaker& operator=(SegmentVisualsMaker&&) noexcept;

  /// Makes the next piece; false once everything is made.
  bool Step();
  bool Finished() const { return stage == EStage::DONE; }
  const SegmentVisualDef& Def() const { return def; }
  GameObject& Place(Scene& scene, const WorldMaterials& materials, Transform* parent = nullptr);

  /// Decoration placements made in one step.
  static constexpr int DecorationsPerStep = 3;

 private:
  enum class EStage { ROAD, GOALS, DECORATION, FINISH, CLOUDS, DONE };
  struct Work;
  struct Source;
  /// Places up to `count` decorations; false once both sides are done.
  bool Decorate(int count);
  SegmentVisualDef def;
  std::unique_ptr<Work> work;
  EStage stage = EStage::ROAD;
  std::size_t piece = 0;  // the goal or chunk the stage is at
};

/// A single goal (frame and net, two renderers) named "GoalVisual", for goals that are their own
/// objects rather than part of a segment's combined mesh.
GameObject& BuildGoalVisual(Scene& scene, const meshes::GoalShape& shape,
                            const WorldMaterials& materials, Transform* parent = nullptr);

/// Height of the drawn ground (road and its sand bumps) at segment-space (x, z): 0 off the dunes.
/// Feed it to RenderSettings::GroundHeightAt so blob shadows ride over the bumps.
float SegmentGroundHeight(const SegmentVisualDef& def, float x, float z);
