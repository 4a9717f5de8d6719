#include "content/world_visuals.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Mixes the bits so that neighbouring inputs give unrelated outputs. Each step can be undone in 32
// bits, so different inputs never collide, but 0 maps to 0; that is why Sequence adds a constant
// before every call.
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
    // The low 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and 1 is
    // never reached.
    return (state & 0xffffff) / static_cast<float>(0x1000000);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

 private:
  std::uint32_t state;
};

Matrix4 At(float x, float y, float z, float yawDegrees = 0, float scale = 1) {
  return Matrix4::TRS({x, y, z}, Quaternion::AngleAxis(yawDegrees, Vector3::Up()),
                      {scale, scale, scale});
}

/// A mesh that is only drawn: the renderer frees its arrays once they are on the GPU.
std::shared_ptr<Mesh> MakeRenderOnlyMesh() {
  auto mesh = std::make_shared<Mesh>();
  mesh->ReleaseDataAfterUpload = true;
  return mesh;
}

/// One chunk's meshes while a segment is assembled. Nothing reads them once they are drawn: the
/// road's physics has shapes of its own.
struct Chunk {
  std::shared_ptr<Mesh> Ground = MakeRenderOnlyMesh();
  std::shared_ptr<Mesh> Nets = MakeRenderOnlyMesh();
};

// Splits 0..length into equal chunks, with a shorter last one where the length does not divide
// evenly. It owns the meshes only while they are filled; the renderers then share them.
class ChunkedSegment {
 public:
  ChunkedSegment(const SegmentVisualDef& def) : length(std::max(def.Length, 0.0f)) {
    const float pair = 2 * std::max(def.Road.StripeLength, 0.01f);
    // Rounds to whole stripe pairs, at least one, so every chunk starts on the same stripe of the
    // pair. With stripes of 5 m, a pair is 10 and 125 becomes 130; a 500 m segment then gets
    // ceil(3.85) = 4 chunks, the last running from 390 to 500.
    chunkLength = std::max(pair, std::round(std::max(def.ChunkLength, pair) / pair) * pair);
    // At least one chunk exists even at length 0, so For has something to return.
    chunks.resize(
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(length / chunkLength))));
  }
  std::size_t Count() const { return chunks.size(); }
  float Start(std::size_t k) const { return chunkLength * k; }
  float End(std::size_t k) const { return std::min(length, chunkLength * (k + 1)); }
  Chunk& At(std::size_t k) { return chunks[k]; }
  /// The chunk holding segment-space z (clamped to the segment).
  Chunk& For(float z) {
    // Clamped before the cast, because turning a negative float into an unsigned integer is
    // undefined. With chunks of 130 m, z = 200 gives 1.54 and so chunk 1.
    const auto k = static_cast<std::size_t>(
        std::clamp(z / chunkLength, 0.0f, static_cast<float>(chunks.size() - 1)));
    return chunks[k];
  }

 private:
  float length;
  float chunkLength;
  std::vector<Chunk> chunks;
};

/// The sand either side of the grass, from z0 to z1: a darker strip along the edge, then open sand.
void AddSand(Mesh& ground, const SegmentVisualDef& def, float z0, float z1) {
  const float edge = def.Road.Width * 0.5f;
  const float strip = 3.0f;
  const float y = -0.02f;  // a hair below the grass so the two never fight where they meet
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side * edge, x1 = side * (edge + strip), x2 = side * (edge + def.SideWidth);
    const auto quad = [&](float xa, float xb, Color c) {
      // On the left side the outer x is the smaller one. Sorting the two keeps the corner order,
      // and with it the way the quad faces, the same on both sides.
      const float lo = std::min(xa, xb), hi = std::max(xa, xb);
      ground.AddQuad({lo, y, z0}, {lo, y, z1}, {hi, y, z1}, {hi, y, z0}, c);
    };
    quad(x0, x1, def.SandShade);
    quad(x1, x2, def.Sand);
  }
}

/// Puffy faceted clouds high over the segment and off to the sides: white on top, a cool grey
/// underneath, shaded by each face's tilt since the material is unlit.
std::shared_ptr<Mesh> MakeClouds(const SegmentVisualDef& def) {
  // A sequence of its own, so switching the decoration off or changing its draws leaves the clouds
  // where they were.
  Sequence random(def.Seed * 7919u + 3);
  auto clouds = MakeRenderOnlyMesh();
  const auto puff = meshes::MakeSphere(1, 1, Color::White());
  const Color top = Color::White(), bottom = Color::FromHex(0xC9DCF0);
  // One cloud per full 160 m on top of two: 500 m gives 2 + 3 = 5.
  const int count = 2 + static_cast<int>(def.Length / 160);
  for (int c = 0; c < count; ++c) {
    const float side = random.Next() < 0.5f ? -1.0f : 1.0f;
    // Values in braces are evaluated left to right, so x, y and z take their draws in a fixed
    // order.
    const Vector3 centre{side * random.Range(40, 240), random.Range(55, 110),
                         random.Range(0, def.Length)};
    const int puffs = 3 + static_cast<int>(random.Next() * 3);
    const float size = random.Range(9, 16);
    for (int p = 0; p < puffs; ++p) {
      const float r = size * random.Range(0.6f, 1.0f) * (p == 0 ? 1.2f : 1.0f);
      const Vector3 offset{random.Range(-1.4f, 1.4f) * size, random.Range(-0.1f, 0.3f) * size,
                           random.Range(-0.6f, 0.6f) * size};
      const Quaternion turn = Quaternion::AngleAxis(random.Range(0, 360), Vector3::Up());
      clouds->Append(*puff, Matrix4::TRS(centre + offset, turn, {r, r * 0.62f, r}));
    }
  }
  // Replaces the white of the copied spheres once all puffs are in, and before Apply. A face
  // pointing up gives 1.15, clamped to pure white; a level normal gives 0.55; one pointing down
  // gives -0.05, clamped to the grey.
  for (std::size_t i = 0; i < clouds->Positions.size(); ++i)
    clouds->Colors[i] =
        Color::Lerp(bottom, top, std::clamp(clouds->Normals[i].y * 0.6f + 0.55f, 0.0f, 1.0f));
  clouds->Apply();
  return clouds;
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
  materials.Clouds = std::make_shared<Material>();
  materials.Clouds->Name = "Clouds";
  materials.Clouds->Lit = false;
  materials.Clouds->Fogged = false;
  return materials;
}

// --- One segment, a piece at a time
// ------------------------------------------------------------------------

struct SegmentVisualsMaker::Work {
  explicit Work(const SegmentVisualDef& def) : chunks(def), random(def.Seed) {}
  ChunkedSegment chunks;
  // The decoration: one of each small shape serves every placement (combining appends copies),
  // and the placements walk each side along z.
  Sequence random;
  std::shared_ptr<Mesh> flag, cone, palms[3];
  int side = 0;  // 0: x < 0, 1: x > 0, 2: both done
  float z = 0;
  bool sideStarted = false;
  std::shared_ptr<Mesh> clouds;
};

SegmentVisualsMaker::SegmentVisualsMaker(SegmentVisualDef d)
    : def(std::move(d)), work(std::make_unique<Work>(def)) {}

SegmentVisualsMaker::~SegmentVisualsMaker() = default;
SegmentVisualsMaker::SegmentVisualsMaker(SegmentVisualsMaker&&) noexcept = default;
SegmentVisualsMaker& SegmentVisualsMaker::operator=(SegmentVisualsMaker&&) noexcept = default;

bool SegmentVisualsMaker::Step() {
  ChunkedSegment& chunks = work->chunks;
  switch (stage) {
    case EStage::ROAD:
      for (std::size_t k = 0; k < chunks.Count(); ++k) {
        meshes::RoadShape road = def.Road;
        road.Length = chunks.End(k) - chunks.Start(k);
        if (road.Length <= 0) continue;
        Mesh& ground = *chunks.At(k).Ground;
        ground.Append(*meshes::MakeRoadStrip(road), At(0, 0, chunks.Start(k)));
        AddSand(ground, def, chunks.Start(k), chunks.End(k));
      }
      for (const DunePlacement& dune : def.Dunes)
        chunks.For(dune.Z).Ground->Append(*meshes::MakeDune(dune.Shape), At(dune.X, 0, dune.Z));
      stage = EStage::GOALS;
      return true;
    case EStage::GOALS:
      if (piece < def.Goals.size()) {
        const GoalPlacement& goal = def.Goals[piece++];
        const meshes::GoalMeshes parts = meshes::MakeGoal(goal.Shape);
        chunks.For(goal.Z).Ground->Append(*parts.Frame, At(goal.X, 0, goal.Z));
        chunks.For(goal.Z).Nets->Append(*parts.Net, At(goal.X, 0, goal.Z));
        return true;
      }
      piece = 0;
      stage = def.Decoration ? EStage::DECORATION : EStage::FINISH;
      return true;
    case EStage::DECORATION:
      if (Decorate(DecorationsPerStep)) return true;
      piece = 0;
      stage = EStage::FINISH;
      return true;
    case EStage::FINISH:
      if (piece < chunks.Count()) {
        Chunk& chunk = chunks.At(piece++);
        if (!chunk.Ground->Indices.empty()) chunk.Ground->Apply();
        if (!chunk.Nets->Indices.empty()) chunk.Nets->Apply();
        return true;
      }
      stage = EStage::CLOUDS;
      return true;
    case EStage::CLOUDS:
      if (def.Clouds && def.Length > 0) work->clouds = MakeClouds(def);
      stage = EStage::DONE;
      return true;
    case EStage::DONE:
      break;
  }
  return false;
}

bool SegmentVisualsMaker::Decorate(int count) {
  Work& w = *work;
  const float edge = def.Road.Width * 0.5f;
  const float spacing = std::max(def.DecorationSpacing, 4.0f);
  const Color palmTrunk = Color::FromHex(0xA9743F), palmLeaves = Color::FromHex(0x3FAE4A);
  const Color rock = Color::FromHex(0xC9A27A);
  if (!w.flag) {
    const Color flagColors[] = {Color::FromHex(0xFF4D4D), Color::FromHex(0xFFD23F),
                                Color::FromHex(0x3D8BFF)};
    w.flag = meshes::MakeFlag(1.6f, 0.5f, 0.34f, Color::White(), flagColors[def.Seed % 3]);
    w.cone = meshes::MakeCone(0.18f, 0.42f, Color::FromHex(0xFF7A1A), Color::White());
    for (std::uint32_t k = 0; k < 3; ++k)
      w.palms[k] = meshes::MakePalm(7.0f + 1.2f * k, palmTrunk, palmLeaves, def.Seed * 7u + k);
  }
  Sequence& random = w.random;
  for (int placed = 0; placed < count;) {
    if (w.side > 1) return false;
    const float side = w.side == 0 ? -1.0f : 1.0f;
    if (!w.sideStarted) {
      w.z = random.Range(0, spacing * 0.5f);
      w.sideStarted = true;
    }
    if (w.z >= def.Length) {
      ++w.side;
      w.sideStarted = false;
      continue;
    }
    const float z = w.z;
    Mesh& ground = *w.chunks.For(z).Ground;
    // Big, low dunes well off the road make the skyline; their colour matches the sand.
    meshes::DuneShape hill;
    hill.Width = random.Range(30, 70);
    hill.Length = random.Range(40, 90);
    hill.Height = random.Range(3, 9);
    hill.Sand = def.Sand;
    hill.Crest = Color::Lerp(def.Sand, Color::White(), 0.35f);
    hill.Resolution = 8;
    const float hillX = side * (edge + 14 + hill.Width * 0.5f + random.Range(0, 60));
    ground.Append(*meshes::MakeDune(hill), At(hillX, -0.05f, z + random.Range(-10, 10)));
    // A palm on the sand near the road, most of the time.
    if (random.Next() < 0.75f) {
      const Mesh& palm = *w.palms[static_cast<int>(random.Next() * 3) % 3];
      ground.Append(palm, At(side * (edge + random.Range(6, 22)), -0.02f, z + random.Range(-6, 6),
                             random.Range(0, 360), random.Range(0.85f, 1.15f)));
    }
    if (random.Next() < 0.5f) {
      const auto stone = meshes::MakeRock(random.Range(0.5f, 1.6f), rock,
                                          def.Seed * 131u + static_cast<std::uint32_t>(z));
      ground.Append(*stone, At(side * (edge + random.Range(4, 30)), -0.05f, z + random.Range(-8, 8),
                               random.Range(0, 360)));
    }
    // Flags and cones along the touchline.
    const float line = side * (edge - 0.3f);
    if (random.Next() < 0.5f)
      ground.Append(*w.flag, At(line, 0, z, side > 0 ? 180.0f : 0.0f));
    else
      ground.Append(*w.cone, At(line, 0, z));
    w.z += spacing * random.Range(0.7f, 1.3f);
    ++placed;
  }
  return true;
}

namespace {
/// Moves `fresh`'s arrays into `kept` when it is still there with its data released.
void Refill(const std::weak_ptr<Mesh>& kept, Mesh& fresh) {
  const std::shared_ptr<Mesh> mesh = kept.lock();
  if (!mesh || !mesh->DataReleased()) return;
  mesh->Positions = std::move(fresh.Positions);
  mesh->Normals = std::move(fresh.Normals);
  mesh->Colors = std::move(fresh.Colors);
  mesh->UVs = std::move(fresh.UVs);
  mesh->Indices = std::move(fresh.Indices);
  mesh->Apply();
}
}  // namespace

/// What a segment's render-only meshes are made from, kept with them so that a renderer that
/// lost its GPU copies can have them made again: the look (some hundred bytes), not the arrays.
/// One remake fills every released mesh of the segment, so the segment is built once, not once
/// per chunk.
struct SegmentVisualsMaker::Source {
  SegmentVisualDef Def;
  std::vector<std::weak_ptr<Mesh>> Grounds, Nets;  // by chunk; empty ones stay unset
  std::weak_ptr<Mesh> Clouds;

  void RemakeReleased() {
    SegmentVisualsMaker fresh(Def);
    while (fresh.Step()) {
    }
    ChunkedSegment& chunks = fresh.work->chunks;
    for (std::size_t k = 0; k < chunks.Count() && k < Grounds.size(); ++k) {
      Refill(Grounds[k], *chunks.At(k).Ground);
      Refill(Nets[k], *chunks.At(k).Nets);
    }
    if (fresh.work->clouds) Refill(Clouds, *fresh.work->clouds);
  }
};

GameObject& SegmentVisualsMaker::Place(Scene& scene, const WorldMaterials& materials,
                                       Transform* parent) {
  while (Step()) {
  }
  GameObject& root = scene.CreateObject("SegmentVisuals", parent);
  ChunkedSegment& chunks = work->chunks;
  auto source = std::make_shared<Source>();
  source->Def = def;
  source->Grounds.resize(chunks.Count());
  source->Nets.resize(chunks.Count());
  const auto remake = [source](Mesh&) { source->RemakeReleased(); };
  for (std::size_t k = 0; k < chunks.Count(); ++k) {
    Chunk& chunk = chunks.At(k);
    if (!chunk.Ground->Indices.empty()) {
      chunk.Ground->Remake = remake;
      source->Grounds[k] = chunk.Ground;
      scene.CreateObject("Ground " + std::to_string(k), &root.transform())
          .AddComponent<MeshRenderer>(chunk.Ground, materials.Ground);
    }
    if (!chunk.Nets->Indices.empty()) {
      chunk.Nets->Remake = remake;
      source->Nets[k] = chunk.Nets;
      scene.CreateObject("Nets " + std::to_string(k), &root.transform())
          .AddComponent<MeshRenderer>(chunk.Nets, materials.Net);
    }
  }
  if (work->clouds) {
    work->clouds->Remake = remake;
    source->Clouds = work->clouds;
    scene.CreateObject("Clouds", &root.transform())
        .AddComponent<MeshRenderer>(work->clouds, materials.Clouds);
  }
  return root;
}

GameObject& BuildSegmentVisuals(Scene& scene, const SegmentVisualDef& def,
                                const WorldMaterials& materials, Transform* parent) {
  return SegmentVisualsMaker(def).Place(scene, materials, parent);
}

GameObject& BuildGoalVisual(Scene& scene, const meshes::GoalShape& shape,
                            const WorldMaterials& materials, Transform* parent) {
  GameObject& root = scene.CreateObject("GoalVisual", parent);
  const meshes::GoalMeshes parts = meshes::MakeGoal(shape);
  root.AddComponent<MeshRenderer>(parts.Frame, materials.Ground);
  scene.CreateObject("Net", &root.transform()).AddComponent<MeshRenderer>(parts.Net, materials.Net);
  return root;
}

// Takes the highest dune at the point instead of adding them up: where bumps of 1 and 0.6 overlap,
// the height is 1. The side hills from AddDecoration are not in def.Dunes and do not count.
float SegmentGroundHeight(const SegmentVisualDef& def, float x, float z) {
  float height = 0;
  for (const DunePlacement& dune : def.Dunes)
    height = std::max(height, meshes::DuneHeight(dune.Shape, x - dune.X, z - dune.Z));
  return height;
}
