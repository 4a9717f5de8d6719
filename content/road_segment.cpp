/*
 * Produces the template that stamps out road segments: a function that creates a "World" object
 * with ground, dune colliders, goal triggers and a spawn point, plus visuals when materials are
 * given. Inputs that do not change between copies, such as the dune triangles, are made once and
 * shared. Copies are numbered from 1, and the number is also the seed of the copy's visuals. A
 * copy first takes the visuals the workshop prepared for its number, or builds them on the spot,
 * and then hands the workshop the next number; the workshop's late update advances that work one
 * step at a time.
 */
#include "content/road_segment.h"

#include "content/meshes.h"
#include "content/world_visuals.h"
#include "kick/goal.h"
#include "kick/goals_holder.h"
#include "platform/particles.h"
#include "platform/physics.h"

namespace {

constexpr float RoadWidth = 30;       // m of grass
constexpr float GroundWidth = 700;    // m: the sand either side is ground too
constexpr float GroundThickness = 2;  // m below y = 0

meshes::DuneShape ShapeOf(const DuneTuning& dune) {
  meshes::DuneShape shape;
  shape.Width = dune.Width;
  shape.Length = dune.Length;
  shape.Height = dune.Height;
  return shape;
}

// Uses the same dune and goal placements as AddDunes and AddGoalGroups, so what is drawn and what
// the ball hits stay in step. A change of shape or position here needs the same change there.
SegmentVisualDef VisualsOf(const RoadTuning& road, std::uint32_t seed) {
  SegmentVisualDef def;
  def.Length = road.Length;
  def.Road.Width = RoadWidth;
  def.Seed = seed;
  for (const DuneTuning& dune : road.Dunes) def.Dunes.push_back({dune.X, dune.Z, ShapeOf(dune)});
  for (const auto& group : road.GoalGroups)
    for (const GoalTuning& goal : group) def.Goals.push_back({goal.X, goal.Z, meshes::GoalShape{}});
  return def;
}

void AddGround(Scene& scene, Transform& segment, const ShotTuning& tuning) {
  GameObject& ground = scene.CreateObject("Ground", &segment);
  ground.SetLayer(scene.NameToLayer("Ground"));
  // A box is placed by its centre: half the thickness down (y = -1) puts its top at y = 0, and
  // half the length along z makes it span 0 to Length.
  ground.transform().SetLocalPosition({0, -GroundThickness / 2, tuning.Road.Length / 2});
  BoxCollider& box =
      ground.AddComponent<BoxCollider>(Vector3{GroundWidth, GroundThickness, tuning.Road.Length});
  box.SetMaterial({tuning.Ground.Bounciness, tuning.Ground.Friction, ECombineMode::AVERAGE,
                   ECombineMode::AVERAGE});
}

/// The triangles of each dune of the road, made once: every copy's colliders share them (and so
/// their physics shapes).
std::vector<std::shared_ptr<const CollisionMesh>> DuneTriangles(const ShotTuning& tuning) {
  std::vector<std::shared_ptr<const CollisionMesh>> triangles;
  for (const DuneTuning& dune : tuning.Road.Dunes) {
    const std::shared_ptr<Mesh> mesh = meshes::MakeDune(ShapeOf(dune));
    triangles.push_back(
        std::make_shared<CollisionMesh>(CollisionMesh{mesh->Positions, mesh->Indices}));
  }
  return triangles;
}

void AddDunes(Scene& scene, Transform& segment, const ShotTuning& tuning,
              const std::vector<std::shared_ptr<const CollisionMesh>>& triangles) {
  // The triangles were made from this same list in the same order, so index i pairs a dune with
  // its own mesh.
  for (std::size_t i = 0; i < tuning.Road.Dunes.size() && i < triangles.size(); ++i) {
    const DuneTuning& dune = tuning.Road.Dunes[i];
    GameObject& bump = scene.CreateObject("Dune", &segment);
    bump.SetLayer(scene.NameToLayer("BounceDune"));
    bump.transform().SetLocalPosition({dune.X, 0, dune.Z});
    MeshCollider& collider = bump.AddComponent<MeshCollider>(triangles[i], false);
    collider.SetMaterial({tuning.Dune.Bounciness, tuning.Dune.Friction, ECombineMode::AVERAGE,
                          ECombineMode::AVERAGE});
  }
}

void AddGoalGroups(Scene& scene, Transform& segment, const ShotTuning& tuning) {
  const meshes::GoalShape shape;
  int groupIndex = 0;
  for (const auto& group : tuning.Road.GoalGroups) {
    GameObject& holder =
        scene.CreateObject("GoalsHolder " + std::to_string(groupIndex++), &segment);
    for (const GoalTuning& placement : group) {
      GameObject& goal = scene.CreateObject("Goal", &holder.transform());
      goal.SetLayer(scene.NameToLayer("Goal"));
      // The trigger fills the mouth of the goal, from the goal line into the net.
      goal.transform().SetLocalPosition(
          {placement.X, shape.Height / 2, placement.Z + shape.Depth / 2});
      BoxCollider& mouth = goal.AddComponent<BoxCollider>(
          Vector3{shape.Width - 2 * shape.PostRadius, shape.Height, shape.Depth});
      mouth.SetIsTrigger(true);
      Code::Game::Goal& behaviour = goal.AddComponent<Code::Game::Goal>();
      // The special coin's glow hangs in the goal's mouth while the goal carries it.
      GameObject& glow = scene.CreateObject("SpecialCoin", &goal.transform());
      // Half the depth back from the trigger's centre, which is the goal line.
      glow.transform().SetLocalPosition({0, 0, -shape.Depth / 2});
      behaviour.particles = &glow.AddComponent<ParticleEffect>(SpecialCoinGlow());
    }
    holder.AddComponent<Code::Game::Util::GoalsHolder>();
  }
}

}  // namespace

std::optional<SegmentVisualsMaker> SegmentWorkshop::Take(std::uint32_t seed) {
  if (!next || next->Def().Seed != seed) return std::nullopt;
  // Moving out of an optional leaves it holding a hollow value; without the reset, LateUpdate
  // would go on stepping it.
  std::optional<SegmentVisualsMaker> made = std::move(next);
  next.reset();
  return made;
}

void SegmentWorkshop::LateUpdate() {
  if (next) next->Step();
}

SceneTemplate MakeRoadSegmentTemplate(const ShotTuning& tuning,
                                      std::shared_ptr<WorldMaterials> materials,
                                      SegmentWorkshop* workshop) {
  // Held by pointer so that copies of the returned function share one count and the lambda can
  // raise it without being mutable.
  auto copies = std::make_shared<std::uint32_t>(0);
  const auto dunes = std::make_shared<const std::vector<std::shared_ptr<const CollisionMesh>>>(
      DuneTriangles(tuning));
  const Handle<SegmentWorkshop> shop(workshop);
  return [tuning, materials, copies, dunes, shop](Scene& scene) -> GameObject& {
    GameObject& segment = scene.CreateObject("World");
    Transform& root = segment.transform();
    if (materials) {
      const std::uint32_t seed = ++*copies;
      SegmentWorkshop* ahead = shop.Get();
      if (std::optional<SegmentVisualsMaker> made = ahead ? ahead->Take(seed) : std::nullopt)
        made->Place(scene, *materials, &root);
      else
        BuildSegmentVisuals(scene, VisualsOf(tuning.Road, seed), *materials, &root);
      // Must follow Take: Prepare replaces whatever is waiting, so calling it first would throw
      // away this copy's visuals. Copy 1 leaves seed 2 waiting.
      if (ahead) ahead->Prepare(VisualsOf(tuning.Road, seed + 1));
    }
    AddGround(scene, root, tuning);
    AddDunes(scene, root, tuning, *dunes);
    AddGoalGroups(scene, root, tuning);
    GameObject& spawn = scene.CreateObject("SpawnPoint", &root);
    spawn.SetTag("SpawnPoint");
    // The far edge of the ground, so a segment placed here joins on without a gap.
    spawn.transform().SetLocalPosition({0, 0, tuning.Road.Length});
    return segment;
  };
}
