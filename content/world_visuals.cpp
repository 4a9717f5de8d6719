#include "content/world_visuals.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

/// A small deterministic sequence of numbers in [0, 1) for one segment's decoration.
class Sequence {
 public:
  explicit Sequence(std::uint32_t seed) : state(Hash(seed * 2654435761u + 1)) {}
  float Next() {
    state = Hash(state + 0x9e3779b9u);
    return (state & 0xffffff) / static_cast<float>(0x1000000);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

 private:
  std::uint32_t state;
};

Matrix4 At(float x, float y, float z, float yawDegrees = 0, float scale = 1) {
  return Matrix4::TRS({x, y, z}, Quaternion::AngleAxis(yawDegrees, Vector3::Up()), {scale, scale, scale});
}

/// The sand either side of the grass: a darker strip along the edge, then the open sand.
void AddSand(Mesh& ground, const SegmentVisualDef& def) {
  const float edge = def.Road.Width * 0.5f;
  const float strip = 3.0f;
  const float y = -0.02f;  // a hair below the grass so the two never fight where they meet
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side * edge, x1 = side * (edge + strip), x2 = side * (edge + def.SideWidth);
    const auto quad = [&](float xa, float xb, Color c) {
      const float lo = std::min(xa, xb), hi = std::max(xa, xb);
      ground.AddQuad({lo, y, 0}, {lo, y, def.Length}, {hi, y, def.Length}, {hi, y, 0}, c);
    };
    quad(x0, x1, def.SandShade);
    quad(x1, x2, def.Sand);
  }
}

void AddDecoration(Mesh& ground, const SegmentVisualDef& def) {
  Sequence random(def.Seed);
  const float edge = def.Road.Width * 0.5f;
  const float spacing = std::max(def.DecorationSpacing, 4.0f);
  const Color palmTrunk = Color::FromHex(0xA9743F), palmLeaves = Color::FromHex(0x3FAE4A);
  const Color rock = Color::FromHex(0xC9A27A);
  const Color flagColors[] = {Color::FromHex(0xFF4D4D), Color::FromHex(0xFFD23F), Color::FromHex(0x3D8BFF)};
  // Cached shapes: combining appends copies, so one of each serves every placement.
  const auto flag = meshes::MakeFlag(1.6f, 0.5f, 0.34f, Color::White(), flagColors[def.Seed % 3]);
  const auto cone = meshes::MakeCone(0.18f, 0.42f, Color::FromHex(0xFF7A1A), Color::White());
  for (float side : {-1.0f, 1.0f}) {
    for (float z = random.Range(0, spacing * 0.5f); z < def.Length; z += spacing * random.Range(0.7f, 1.3f)) {
      // Big, low dunes well off the road make the skyline; their colour matches the sand.
      meshes::DuneShape hill;
      hill.Width = random.Range(30, 70);
      hill.Length = random.Range(40, 90);
      hill.Height = random.Range(3, 9);
      hill.Sand = def.Sand;
      hill.Crest = Color::Lerp(def.Sand, Color::White(), 0.35f);
      hill.Resolution = 10;
      const float hillX = side * (edge + 14 + hill.Width * 0.5f + random.Range(0, 60));
      ground.Append(*meshes::MakeDune(hill), At(hillX, -0.05f, z + random.Range(-10, 10)));
      // A palm or two on the sand near the road.
      const int palms = random.Next() < 0.55f ? 1 : 2;
      for (int p = 0; p < palms; ++p) {
        const float x = side * (edge + random.Range(6, 22));
        const auto palm = meshes::MakePalm(random.Range(6, 9.5f), palmTrunk, palmLeaves, def.Seed * 977u + static_cast<std::uint32_t>(z));
        ground.Append(*palm, At(x, -0.02f, z + random.Range(-6, 6), random.Range(0, 360)));
      }
      if (random.Next() < 0.6f) {
        const auto stone = meshes::MakeRock(random.Range(0.5f, 1.6f), rock, def.Seed * 131u + static_cast<std::uint32_t>(z));
        ground.Append(*stone, At(side * (edge + random.Range(4, 30)), -0.05f, z + random.Range(-8, 8), random.Range(0, 360)));
      }
      // Flags and cones along the touchline.
      const float line = side * (edge - 0.3f);
      if (random.Next() < 0.5f)
        ground.Append(*flag, At(line, 0, z, side > 0 ? 180.0f : 0.0f));
      else
        ground.Append(*cone, At(line, 0, z));
    }
  }
}

}  // namespace

WorldMaterials MakeWorldMaterials() {
  WorldMaterials materials;
  materials.Ground = std::make_shared<Material>();
  materials.Ground->Name = "World";
  materials.Net = std::make_shared<Material>();
  materials.Net->Name = "Goal net";
  materials.Net->MainTexture = meshes::MakeNetTexture();
  materials.Net->Transparent = true;
  materials.Net->DoubleSided = true;
  materials.Net->Lit = false;
  materials.Net->BaseColor = Color(1, 1, 1, 0.9f);
  return materials;
}

GameObject& BuildSegmentVisuals(Scene& scene, const SegmentVisualDef& def, const WorldMaterials& materials,
                                Transform* parent) {
  GameObject& root = scene.CreateObject("SegmentVisuals", parent);

  auto ground = std::make_shared<Mesh>();
  meshes::RoadShape road = def.Road;
  road.Length = def.Length;
  ground->Append(*meshes::MakeRoadStrip(road));
  AddSand(*ground, def);
  for (const DunePlacement& dune : def.Dunes) ground->Append(*meshes::MakeDune(dune.Shape), At(dune.X, 0, dune.Z));
  auto nets = std::make_shared<Mesh>();
  for (const GoalPlacement& goal : def.Goals) {
    const meshes::GoalMeshes parts = meshes::MakeGoal(goal.Shape);
    ground->Append(*parts.Frame, At(goal.X, 0, goal.Z));
    nets->Append(*parts.Net, At(goal.X, 0, goal.Z));
  }
  if (def.Decoration) AddDecoration(*ground, def);
  ground->Apply();
  scene.CreateObject("Ground", &root.transform()).AddComponent<MeshRenderer>(ground, materials.Ground);
  if (!nets->Indices.empty()) {
    nets->Apply();
    scene.CreateObject("Nets", &root.transform()).AddComponent<MeshRenderer>(nets, materials.Net);
  }
  return root;
}

GameObject& BuildGoalVisual(Scene& scene, const meshes::GoalShape& shape, const WorldMaterials& materials,
                            Transform* parent) {
  GameObject& root = scene.CreateObject("GoalVisual", parent);
  const meshes::GoalMeshes parts = meshes::MakeGoal(shape);
  root.AddComponent<MeshRenderer>(parts.Frame, materials.Ground);
  scene.CreateObject("Net", &root.transform()).AddComponent<MeshRenderer>(parts.Net, materials.Net);
  return root;
}

float SegmentGroundHeight(const SegmentVisualDef& def, float x, float z) {
  float height = 0;
  for (const DunePlacement& dune : def.Dunes)
    height = std::max(height, meshes::DuneHeight(dune.Shape, x - dune.X, z - dune.Z));
  return height;
}
