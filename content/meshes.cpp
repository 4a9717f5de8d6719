/*
 * Builds vertex, colour and index data in code for the ball, the road scenery and basic solids,
 * and hands each back in a shared pointer. Most round shapes pass a bottom-to-top profile through
 * Revolve, while geodesic ones come from subdividing an icosahedron; larger models join such
 * pieces with AddRod or Append. Triangles wind counter-clockwise seen from outside, and two-sided
 * leaves and pennants add both windings. Variation comes from hashing a seed or a position, so
 * equal arguments give equal meshes. MeshesOnFirstUse delays this work by handing out an empty
 * mesh and later moving the built arrays into that same object.
 */
#include "content/meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/log.h"

namespace meshes {
namespace {

/// Radius and height of one point on a profile revolved about y.
struct ProfilePoint {
  float Radius;
  float Y;
  // Colours the band from this point up to the next one, so the last point's tint is never read.
  Color Tint;
};

// The angle starts at +z and grows towards +x, which makes increasing angles run left to right for
// a viewer outside. Revolve relies on this for its winding.
Vector3 OnCircle(float radius, float y, float angle) {
  return {radius * std::sin(angle), y, radius * std::cos(angle)};
}

/// Revolves a profile (bottom to top) about y into a faceted solid; a point of radius 0 closes a
/// pole or a cap centre. Each band between two points takes the lower point's colour.
void Revolve(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments) {
  // Fewer than three sides would enclose no volume.
  segments = std::max(segments, 3);
  for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
    const ProfilePoint& lo = profile[k];
    const ProfilePoint& hi = profile[k + 1];
    for (int s = 0; s < segments; ++s) {
      const float a0 = 2 * math::Pi * s / segments;
      const float a1 = 2 * math::Pi * (s + 1) / segments;
      const Vector3 a = OnCircle(lo.Radius, lo.Y, a0), b = OnCircle(lo.Radius, lo.Y, a1);
      const Vector3 c = OnCircle(hi.Radius, hi.Y, a1), d = OnCircle(hi.Radius, hi.Y, a0);
      // A band lying wholly on the axis has no surface. This happens, for example, when a
      // cylinder's top radius is 0 and its cap shrinks to nothing.
      if (lo.Radius <= 0 && hi.Radius <= 0) continue;
      // At a pole two of the four corners coincide, so a single triangle replaces the quad and no
      // zero-area triangle is made.
      if (lo.Radius <= 0)
        mesh.AddTriangle(a, c, d, lo.Tint);
      else if (hi.Radius <= 0)
        mesh.AddTriangle(a, b, c, lo.Tint);
      else
        mesh.AddQuad(a, b, c, d, lo.Tint);
    }
  }
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> mesh) {
  mesh->Apply();
  return mesh;
}

/// Small integer hash (a PCG output step), for deterministic jitter.
std::uint32_t Hash(std::uint32_t x) {
  // Unsigned arithmetic wraps on overflow, which the mixing depends on; a signed type would make
  // it undefined.
  x = x * 747796405u + 2891336453u;
  const std::uint32_t word = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
  return (word >> 22u) ^ word;
}
// Keeps 24 bits because a float holds every integer of that size exactly. The result runs from 0
// to 1, both ends included.
float Hash01(std::uint32_t x) { return (Hash(x) & 0xffffff) / static_cast<float>(0xffffff); }

/// Jitter that depends only on a position, so the copies of a shared corner move together.
float PositionNoise(Vector3 p, std::uint32_t seed) {
  // Rounds to a thousandth of a unit so that tiny float differences between copies of a corner
  // vanish before hashing. Going through a signed integer first keeps negative coordinates well
  // defined.
  const auto q = [](float v) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 1000)));
  };
  // Hashing one axis inside the next makes the order of the coordinates matter, so (1, 2, 3) and
  // (3, 2, 1) are hashed differently. The last step stretches 0..1 to -1..1.
  return Hash01(Hash(q(p.x) ^ Hash(q(p.y) ^ Hash(q(p.z) ^ seed)))) * 2 - 1;
}

/// The icosahedron's 12 corners (unit length) and 20 faces, counter-clockwise from outside.
struct Icosahedron {
  std::array<Vector3, 12> Corners;
  std::array<std::array<int, 3>, 20> Faces;

  Icosahedron() {
    // The golden ratio: corners at (±1, ±t, 0) and its rotations are all equally far from their
    // neighbours.
    const float t = (1 + std::sqrt(5.0f)) / 2;
    const Vector3 raw[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                             {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                             {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (int i = 0; i < 12; ++i) Corners[i] = raw[i].Normalized();
    Faces = {{{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
              {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}}};
    for (auto& f : Faces) {
      const Vector3 a = Corners[f[0]], b = Corners[f[1]], c = Corners[f[2]];
      // A normal pointing towards the origin means the face is listed clockwise, and swapping two
      // corners turns it round. The table's own order therefore does not matter.
      if (Vector3::Dot(Vector3::Cross(b - a, c - a), a + b + c) < 0) std::swap(f[1], f[2]);
    }
  }
};

/// One small triangle of a geodesic sphere: its corners on the unit sphere and where its centre
/// lies in its icosahedron face (barycentric weights of the face's corners).
struct GeodesicTriangle {
  Vector3 A, B, C;
  // The three weights sum to 1, so at most one of them can exceed a half.
  std::array<float, 3> Weights;
  std::array<int, 3> FaceCorners;
  int Face;
};

// Cuts each icosahedron face into frequency² triangles and passes them to `visit` one by one. At
// frequency 6 a face has 21 triangles pointing one way and 15 the other, 36 in all, which gives
// 720 for the sphere.
template <class Visit>
void ForEachGeodesicTriangle(int frequency, Visit visit) {
  const Icosahedron ico;
  const int f = std::max(frequency, 1);
  for (int face = 0; face < 20; ++face) {
    const auto& corners = ico.Faces[face];
    const Vector3 A = ico.Corners[corners[0]], B = ico.Corners[corners[1]],
                  C = ico.Corners[corners[2]];
    // Steps i/f along one edge and j/f along the other, then pushes the flat point out to the unit
    // sphere.
    const auto point = [&](float i, float j) {
      return (A + (B - A) * (i / f) + (C - A) * (j / f)).Normalized();
    };
    const auto emit = [&](float i0, float j0, float i1, float j1, float i2, float j2) {
      // The weights come from the flat grid rather than the sphere. With f = 6 the first triangle
      // has i = j = 1/3, so its weights are about 0.89, 0.06 and 0.06.
      const float i = (i0 + i1 + i2) / 3, j = (j0 + j1 + j2) / 3;
      visit(GeodesicTriangle{point(i0, j0),
                             point(i1, j1),
                             point(i2, j2),
                             {1 - (i + j) / f, i / f, j / f},
                             corners,
                             face});
    };
    for (int i = 0; i < f; ++i)
      for (int j = 0; j < f - i; ++j) {
        emit(i, j, i + 1, j, i, j + 1);
        // The inverted triangle fills the gap beside the upright one. The last cell of each row
        // has no such gap, since it touches the face's far edge.
        if (i + j < f - 1) emit(i + 1, j, i + 1, j + 1, i, j + 1);
      }
  }
}

// Picks one flat colour for a whole facet from the direction of its centre, so pattern edges
// follow facet edges. `weights` is read only by the fall-through "panels" case; other patterns may
// pass zeros.
Color BallColor(const BallLook& look, std::string_view pattern, Vector3 centre,
                const std::array<float, 3>& weights) {
  // Callers pass the plain sum of the facet's corners, so its length means nothing until it is
  // normalised.
  const Vector3 c = centre.Normalized();
  const float angle = std::atan2(c.x, c.z);
  if (pattern == "plain") return look.Primary;
  if (pattern == "halves") return c.x < 0 ? look.Primary : look.Secondary;
  if (pattern == "stripes") {
    // The 18 rings of MakeBall are 10 degrees high, so facet centres lie near 5, 15, 25 degrees
    // and so on, and each test takes whole rings: 5 gives Secondary, 15 Tertiary and 55 the ring
    // near the pole.
    const float latitude = std::asin(std::clamp(c.y, -1.0f, 1.0f)) * math::Rad2Deg;
    if (std::fabs(latitude) < 10) return look.Secondary;  // a wide band round the middle
    if (std::fabs(latitude) < 20) return look.Tertiary;   // edged either side
    if (std::fabs(latitude) > 50 && std::fabs(latitude) < 60)
      return look.Secondary;  // a ring near each pole
    return look.Primary;
  }
  if (pattern == "swirl") {
    // Three whole waves go round the ball, and latitude shifts their phase so the arms slant. The
    // factor on `angle` must stay a whole number, or a seam would show where atan2 jumps from 180
    // to -180 degrees.
    const float wave = std::sin(3 * angle + 4 * std::asin(std::clamp(c.y, -1.0f, 1.0f)));
    if (wave > 0.35f) return look.Secondary;
    if (wave < -0.7f) return look.Tertiary;
    return look.Primary;
  }
  if (pattern == "flames") {
    if (c.y < -0.78f) return look.Tertiary;
    // The absolute sine raises six tongues, and the weaker sevenfold wave makes their heights
    // uneven. The Secondary edge sits at height -0.22 for angle 0, and at -0.22 + 0.35 - 0.05 =
    // 0.08 for 30 degrees.
    const float tongue = c.y - 0.35f * std::fabs(std::sin(3 * angle)) - 0.1f * std::sin(7 * angle);
    if (tongue < -0.22f) return look.Secondary;
    return look.Primary;
  }
  if (pattern == "stars") {
    const Icosahedron ico;
    // A dot product of 0.985 is a cone of about 10 degrees, which at MakeBall's frequency of 6
    // takes just the five facets meeting at the corner.
    for (const Vector3& corner : ico.Corners)
      if (Vector3::Dot(c, corner) > 0.985f) return look.Tertiary;
    for (const auto& face : ico.Faces) {
      const Vector3 centre =
          (ico.Corners[face[0]] + ico.Corners[face[1]] + ico.Corners[face[2]]).Normalized();
      if (Vector3::Dot(c, centre) > 0.993f) return look.Secondary;
    }
    return look.Primary;
  }
  // "panels": the corner third of every icosahedron face belongs to a pentagon round that corner
  // (a truncated icosahedron: 12 pentagons, 20 hexagons).
  for (float w : weights)
    if (w > 2.0f / 3.0f) return look.Secondary;
  // At frequency 6 the one-third line falls on the grid, so no facet straddles a panel edge: each
  // face gives 4 of its 36 facets to each corner, and a pentagon has 5 x 4 = 20.
  return look.Primary;
}

/// A rotation that turns +y onto `direction`.
Quaternion FromUp(Vector3 direction) {
  const Vector3 d = direction.Normalized();
  const Vector3 axis = Vector3::Cross(Vector3::Up(), d);
  // Rounding can push the dot product just past 1, where acos would return NaN.
  const float dot = std::clamp(Vector3::Dot(Vector3::Up(), d), -1.0f, 1.0f);
  // Parallel or opposite directions leave no cross product to turn about. The first needs no turn,
  // and for straight down any horizontal axis serves.
  if (axis.SqrLength() < 1e-10f)
    return dot > 0 ? Quaternion::Identity() : Quaternion::AngleAxis(180, Vector3::Right());
  return Quaternion::AngleAxis(std::acos(dot) * math::Rad2Deg, axis);
}

/// Appends a cylinder of `radius` from `from` to `to`.
void AddRod(Mesh& mesh, Vector3 from, Vector3 to, float radius, Color color, int segments = 8) {
  Mesh rod;
  // The rod is built one unit tall with both ends capped, then stretched along y only, so its
  // radius stays as given whatever its length.
  Revolve(rod, {{0, 0, color}, {radius, 0, color}, {radius, 1, color}, {0, 1, color}}, segments);
  const Vector3 span = to - from;
  mesh.Append(rod, Matrix4::TRS(from, FromUp(span), {1, span.Length(), 1}));
}

}  // namespace

// --- Primitives ----------------------------------------------------------------------------------

std::shared_ptr<Mesh> MakeBox(Vector3 size, Color color) {
  auto mesh = std::make_shared<Mesh>();
  const Vector3 h = size * 0.5f;
  // Each face: its outward normal n and two tangents u, v with u x v = n.
  const Vector3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
  for (const auto& f : faces) {
    const Vector3 n = Vector3::Scale(f[0], h), u = Vector3::Scale(f[1], h),
                  v = Vector3::Scale(f[2], h);
    // The corners go counter-clockwise about n because u x v = n. For the +x face of a 2-unit cube
    // they are (1,-1,1), (1,-1,-1), (1,1,-1) and (1,1,1).
    mesh->AddQuad(n - u - v, n + u - v, n + u + v, n - u + v, color);
  }
  return Finish(mesh);
}

std::shared_ptr<Mesh> MakeSphere(float radius, int frequency, Color color) {
  auto mesh = std::make_shared<Mesh>();
  ForEachGeodesicTriangle(frequency, [&](const GeodesicTriangle& t) {
    mesh->AddTriangle(t.A * radius, t.B * radius, t.C * radius, color);
  });
  return Finish(mesh);
}

std::shared_ptr<Mesh> MakeDome(float radius, float fromLatitude, int segments, int rings,
                               Color color) {
  auto mesh = std::make_shared<Mesh>();
  rings = std::max(rings, 1);
  std::vector<ProfilePoint> profile;
  const float from = std::clamp(fromLatitude, -90.0f, 90.0f) * math::Deg2Rad;
  for (int r = 0; r <= rings; ++r) {
    const float lat = from + (math::Pi / 2 - from) * r / rings;
    // The pole's radius is written as exactly 0, because the float cosine of 90 degrees is not
    // quite zero and Revolve tests for 0 to close the top with triangles.
    profile.push_back({r == rings ? 0.0f : radius * std::cos(lat), radius * std::sin(lat), color});
  }
  Revolve(*mesh, profile, segments);
  return Finish(mesh);
}

std::shared_ptr<Mesh> MakeCapsule(float radius, float height, int segments, Color color) {
  auto mesh = std::make_shared<Mesh>();
  // A height below twice the radius leaves no straight part, so the result is a sphere of the full
  // radius, taller than asked.
  const float half = std::max(height * 0.5f - radius, 0.0f);  // half the straight part
  const int capRings = std::max(2, segments / 4);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= capRings; ++r) {
    const float lat = -math::Pi / 2 + (math::Pi / 2) * r / capRings;
    profile.push_back(
        {r == 0 ? 0.0f : radius * std::cos(lat), -half + radius * std::sin(lat), color});
  }
  // Both caps include their equator, and the band Revolve draws between the two equators is the
  // straight side. Radius 0.5 and height 2 give equators at y = -0.5 and 0.5 and poles at -1 and
  // 1.
  for (int r = 0; r <= capRings; ++r) {
    const float lat = (math::Pi / 2) * r / capRings;
    profile.push_back(
        {r == capRings ? 0.0f : radius * std::cos(lat), half + radius * std::sin(lat), color});
  }
  Revolve(*mesh, profile, segments);
  return Finish(mesh);
}

std::shared_ptr<Mesh> MakeCylinder(float radiusBottom, float radiusTop, float height, int segments,
                                   Color color) {
  auto mesh = std::make_shared<Mesh>();
  // Bottom centre, bottom rim, top rim, top centre: the first and last bands are the flat caps. A
  // top radius of 0 turns the wall into a pointed cone.
  Revolve(*mesh,
          {{0, 0, color}, {radiusBottom, 0, color}, {radiusTop, height, color}, {0, height, color}},
          segments);
  return Finish(mesh);
}

// --- Football ------------------------------------------------------------------------------------

std::shared_ptr<Mesh> MakeBall(float radius, const BallLook& look) {
  // Must list each name that BallColor tests for; a pattern added only there would be drawn as
  // "panels".
  static constexpr std::string_view known[] = {"panels", "plain",  "halves", "stripes",
                                               "swirl",  "flames", "stars"};
  std::string_view pattern = look.Pattern;
  if (std::find(std::begin(known), std::end(known), pattern) == std::end(known)) {
    Debug::LogWarning("Ball pattern \"" + std::string(pattern) +
                      "\" is unknown; drawing \"panels\"");
    pattern = "panels";
  }
  auto mesh = std::make_shared<Mesh>();
  if (pattern == "panels" || pattern == "stars") {
    // Geodesic: the panels follow its faces exactly.
    ForEachGeodesicTriangle(6, [&](const GeodesicTriangle& t) {
      mesh->AddTriangle(t.A * radius, t.B * radius, t.C * radius,
                        BallColor(look, pattern, t.A + t.B + t.C, t.Weights));
    });
    return Finish(mesh);
  }
  // Bands and halves follow latitudes and meridians, so a latitude-longitude sphere keeps their
  // edges straight.
  constexpr int segments = 28, rings = 18;
  const auto at = [&](int ring, int segment) {
    const float lat = -math::Pi / 2 + math::Pi * ring / rings;
    return OnCircle(radius * std::cos(lat), radius * std::sin(lat),
                    2 * math::Pi * segment / segments);
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const Vector3 a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
      const Color color = BallColor(look, pattern, a + b + c + d, {0, 0, 0});
      // In the bottom ring a and b meet at the pole, and in the top ring c and d do, so one of
      // each pair is dropped.
      if (r == 0)
        mesh->AddTriangle(a, c, d, color);
      else if (r == rings - 1)
        mesh->AddTriangle(a, b, c, color);
      else
        mesh->AddQuad(a, b, c, d, color);
    }
  return Finish(mesh);
}

// --- Dunes ---------------------------------------------------------------------------------------

float DuneHeight(const DuneShape& shape, float x, float z) {
  // An empty footprint has no height, and returning here avoids dividing by zero.
  if (shape.Width <= 0 || shape.Length <= 0) return 0;
  const float u = 2 * x / shape.Width, v = 2 * z / shape.Length;
  const float t = u * u + v * v;  // elliptical footprint
  if (t >= 1) return 0;
  // For the default dune at x = 2, z = 0: u = 0.5, t = 0.25 and falloff = 0.75, so the height is
  // 1.2 x 0.5625 = 0.675.
  const float falloff = 1 - t;
  return shape.Height * falloff * falloff;  // zero height and zero slope at the rim
}

std::shared_ptr<Mesh> MakeDune(const DuneShape& shape) {
  auto mesh = std::make_shared<Mesh>();
  const int n = std::clamp(shape.Resolution, 2, 128);
  // The rim sinks slightly below the ground plane so the two surfaces never fight for depth.
  const float sink = std::min(0.03f, shape.Height * 0.1f) + 0.01f;
  for (int iz = 0; iz <= n; ++iz)
    for (int ix = 0; ix <= n; ++ix) {
      // Grid points pulled into the ellipse: a square grid mapped onto a disc keeps cells even.
      const float gx = 2.0f * ix / n - 1, gz = 2.0f * iz / n - 1;
      // The grid corner (1, 1) maps to (0.71, 0.71), on the unit circle, while an edge middle such
      // as (1, 0) stays put.
      const float dx = gx * std::sqrt(std::max(0.0f, 1 - gz * gz / 2));
      const float dz = gz * std::sqrt(std::max(0.0f, 1 - gx * gx / 2));
      const float x = dx * shape.Width * 0.5f, z = dz * shape.Length * 0.5f;
      const float h = DuneHeight(shape, x * 0.999f, z * 0.999f);
      mesh->Positions.push_back({x, h - sink, z});
      // The power holds the crest colour near the top: halfway up, the blend is only about 0.35. A
      // flat dune skips the division and stays all sand.
      const float crest = shape.Height > 0 ? std::pow(h / shape.Height, 1.5f) : 0;
      mesh->Colors.push_back(Color::Lerp(shape.Sand, shape.Crest, crest));
      mesh->UVs.push_back({static_cast<float>(ix) / n, static_cast<float>(iz) / n});
    }
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix) {
      // Vertices are stored row by row, n + 1 to a row. With n = 14 the first cell has a = 0, b =
      // 1, d = 15 and c = 16.
      const std::uint32_t a = iz * (n + 1) + ix, b = a + 1, d = a + (n + 1), c = d + 1;
      // Counter-clockwise seen from above (+y): a (x, z), d (x, z+1), c (x+1, z+1), b (x+1, z).
      mesh->Indices.insert(mesh->Indices.end(), {a, d, c, a, c, b});
    }
  // Neighbouring cells share vertices, so the normals come out smooth. They need both positions
  // and indices in place first.
  mesh->RecalculateNormals();
  return Finish(mesh);
}

// --- Goal ----------------------------------------------------------------------------------------

GoalMeshes MakeGoal(const GoalShape& shape) {
  GoalMeshes goal;
  goal.Frame = std::make_shared<Mesh>();
  goal.Net = std::make_shared<Mesh>();
  const float w = shape.Width * 0.5f, h = shape.Height, d = shape.Depth, r = shape.PostRadius;
  // The back is lower than the crossbar, so the roof of the net slopes down: 2.44 in front gives
  // about 2.0 behind.
  const float backHeight = h * 0.82f;
  Mesh& frame = *goal.Frame;
  // The crossbar's axis is at h, so the posts rise by one more radius to reach its top, and the
  // bar in turn runs one radius past each post's axis. This closes the corners.
  AddRod(frame, {-w, 0, 0}, {-w, h + r, 0}, r, shape.PostColor, 10);
  AddRod(frame, {w, 0, 0}, {w, h + r, 0}, r, shape.PostColor, 10);
  AddRod(frame, {-w - r, h, 0}, {w + r, h, 0}, r, shape.PostColor, 10);
  const float rr = r * 0.45f;
  const Color back = shape.BackFrameColor;
  for (float side : {-w, w}) {
    AddRod(frame, {side, h, 0}, {side, backHeight, d}, rr, back, 6);
    AddRod(frame, {side, 0, d}, {side, backHeight, d}, rr, back, 6);
    AddRod(frame, {side, 0.02f, 0}, {side, 0.02f, d}, rr, back, 6);
  }
  AddRod(frame, {-w, backHeight, d}, {w, backHeight, d}, rr, back, 6);
  AddRod(frame, {-w, 0.02f, d}, {w, 0.02f, d}, rr, back, 6);
  frame.Apply();

  // The net: back, roof and two sides, uvs in net cells so the texture repeats evenly.
  Mesh& net = *goal.Net;
  // Guards the divisions below against a cell size of zero.
  const float cell = std::max(shape.NetCell, 0.01f);
  const auto panel = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 e, Vector2 ua, Vector2 ub,
                         Vector2 uc, Vector2 ue) {
    net.AddTriangle(a, b, c, shape.NetColor, ua / cell, ub / cell, uc / cell);
    net.AddTriangle(a, c, e, shape.NetColor, ua / cell, uc / cell, ue / cell);
  };
  // The roof's texture is measured along its slope, not its depth, so the net cells are not
  // stretched: about 2.05 for the default goal rather than 2.
  const float roof = std::sqrt(d * d + (h - backHeight) * (h - backHeight));
  panel({w, 0, d}, {-w, 0, d}, {-w, backHeight, d}, {w, backHeight, d}, {0, 0}, {2 * w, 0},
        {2 * w, backHeight}, {0, backHeight});
  panel({-w, h, 0}, {w, h, 0}, {w, backHeight, d}, {-w, backHeight, d}, {0, 0}, {2 * w, 0},
        {2 * w, roof}, {0, roof});
  // Here the texture coordinates are simply z and y, which keeps cells square under the slanted
  // top edge. Both sides have the same winding, so one faces inwards and the material has to be
  // double-sided.
  for (float side : {-w, w})
    panel({side, 0, 0}, {side, 0, d}, {side, backHeight, d}, {side, h, 0}, {0, 0}, {d, 0},
          {d, backHeight}, {0, h});
  net.Apply();
  return goal;
}

std::shared_ptr<Texture> MakeNetTexture(int size) {
  size = std::clamp(size, 4, 512);
  auto texture = std::make_shared<Texture>(size, size, Color(1, 1, 1, 0.06f));
  const int cord = std::max(1, size / 14);
  // Cords run along only two edges of the tile; the next repeat supplies the other two. At size 32
  // they are 2 pixels thick.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (x < cord || y < cord) texture->SetPixel(x, y, Color(1, 1, 1, 0.95f));
  // The net's coordinates count cells and go far beyond 1 (about 33 across the default goal), so
  // the texture has to wrap.
  texture->Repeat = true;
  texture->Filter = ETextureFilter::LINEAR;
  texture->Apply();
  return texture;
}

// --- Road ----------------------------------------------------------------------------------------

std::shared_ptr<Mesh> MakeRoadStrip(const RoadShape& shape) {
  auto mesh = std::make_shared<Mesh>();
  const float w = shape.Width * 0.5f;
  // A stripe length near zero would make the loop below run without end or almost so; one stripe
  // over the whole road is used instead.
  const float stripe = shape.StripeLength > 0.01f ? shape.StripeLength : shape.Length;
  int index = 0;
  // The small margin stops rounding in the running sum from adding a sliver at the end. The
  // default 500 by 6 gives 84 stripes, the last only 2 long.
  for (float z0 = 0; z0 < shape.Length - 1e-4f; z0 += stripe, ++index) {
    const float z1 = std::min(shape.Length, z0 + stripe);
    mesh->AddQuad({-w, 0, z0}, {-w, 0, z1}, {w, 0, z1}, {w, 0, z0},
                  index % 2 == 0 ? shape.GrassA : shape.GrassB);
  }
  if (shape.LineWidth > 0 && shape.Length > 0) {
    constexpr float lift = 0.015f;  // above the grass, below anything standing on it
    for (float side : {-1.0f, 1.0f}) {
      const float inner = side * (w - shape.LineInset), outer = inner + side * shape.LineWidth;
      // Sorting the two edges gives both lines the same winding, so the left one faces up as well.
      // With the defaults the right line runs from x = 14 to 14.25.
      const float x0 = std::min(inner, outer), x1 = std::max(inner, outer);
      mesh->AddQuad({x0, lift, 0}, {x0, lift, shape.Length}, {x1, lift, shape.Length},
                    {x1, lift, 0}, shape.LineColor);
    }
  }
  return Finish(mesh);
}

// --- Decoration ----------------------------------------------------------------------------------

std::shared_ptr<Mesh> MakeFlag(float poleHeight, float clothWidth, float clothHeight, Color pole,
                               Color cloth) {
  auto mesh = std::make_shared<Mesh>();
  AddRod(*mesh, {0, 0, 0}, {0, poleHeight, 0}, 0.025f, pole, 6);
  const Vector3 top{0, poleHeight, 0}, bottom{0, poleHeight - clothHeight, 0};
  // The tip is a little above the middle of the cloth's height and pushed sideways along z, so the
  // pennant is not in line with the axes.
  const Vector3 tip{clothWidth, poleHeight - clothHeight * 0.45f, clothWidth * 0.15f};
  mesh->AddTriangle(top, bottom, tip, cloth);  // both windings: the pennant shows from either side
  mesh->AddTriangle(top, tip, bottom, cloth);
  return Finish(mesh);
}

std::shared_ptr<Mesh> MakeCone(float radius, float height, Color color, Color stripe) {
  auto mesh = std::make_shared<Mesh>();
  const auto r = [&](float y) { return radius * (1 - 0.88f * y / height); };
  // The side starts at the top of the square foot, which fills the lowest 6% of the height, and
  // narrows to 12% of the radius. The stripe runs from 42% to 62%, since a band takes its lower
  // point's colour.
  Revolve(*mesh,
          {{0, 0.06f * height, color},
           {r(0.06f * height), 0.06f * height, color},
           {r(0.42f * height), 0.42f * height, stripe},
           {r(0.62f * height), 0.62f * height, color},
           {r(height), height, color},
           {0, height, color}},
          12);
  mesh->Append(*MakeBox({radius * 2.3f, 0.06f * height, radius * 2.3f}, color),
               Matrix4::TRS({0, 0.03f * height, 0}, Quaternion::Identity(), Vector3::One()));
  return Finish(mesh);
}

std::shared_ptr<Mesh> MakeRock(float radius, Color color, std::uint32_t seed) {
  auto mesh = MakeSphere(1, 1, color);
  for (std::size_t i = 0; i < mesh->Positions.size(); ++i) {
    Vector3& p = mesh->Positions[i];
    // The noise is read from the corner before it is moved. Copies of a corner in neighbouring
    // faces therefore get the same factor, between 0.78 and 1.22, and no cracks open.
    const float jitter = 1 + 0.22f * PositionNoise(p, seed);
    // Flattening and lifting put the unit sphere's heights between -0.35 and 0.85 before jitter
    // and radius, so the rock's underside is below the ground.
    p = Vector3{p.x * jitter * radius, (p.y * 0.6f + 0.25f) * jitter * radius,
                p.z * jitter * radius};
    // Shade a little per face so the facets read, darker towards the ground.
    if (i % 3 == 0) {
      const float shade = 0.9f + 0.1f * Hash01(seed * 31u + static_cast<std::uint32_t>(i));
      // Counts on the sphere giving each face three vertices of its own in a row; shared vertices
      // would mix the shades.
      for (int k = 0; k < 3; ++k) mesh->Colors[i + k] = color * Color(shade, shade, shade, 1);
    }
  }
  // Has to follow the loop, since the facets have new directions once their corners have moved.
  mesh->MakeFaceted();
  return Finish(mesh);
}

std::shared_ptr<Mesh> MakePalm(float height, Color trunk, Color leaves, std::uint32_t seed) {
  auto mesh = std::make_shared<Mesh>();
  // Each random choice hashes the seed with a different offset, so lean, direction and leaves vary
  // separately and a seed always gives the same tree. The top leans out by 8% to 18% of the
  // height.
  const float lean = 0.08f + 0.1f * Hash01(seed);
  const float leanAngle = 2 * math::Pi * Hash01(seed + 7);
  const Vector3 leanDir{std::sin(leanAngle), 0, std::cos(leanAngle)};
  const int rings = 5;
  const Color darkTrunk = trunk * Color(0.82f, 0.8f, 0.78f, 1);
  const auto trunkPoint = [&](float t) {
    return Vector3{0, t * height, 0} +
           leanDir * (lean * height * t * t);  // bends more near the top
  };
  for (int k = 0; k < rings; ++k) {
    const float t0 = static_cast<float>(k) / rings, t1 = static_cast<float>(k + 1) / rings;
    const float r0 = height * (0.035f - 0.012f * t0), r1 = height * (0.035f - 0.012f * t1);
    Mesh ring;
    const Color c = k % 2 == 0 ? trunk : darkTrunk;
    // Each ring's top is 12% wider than the bottom of the ring above it, which leaves a small
    // ledge at every joint.
    Revolve(ring, {{r0, 0, c}, {r1 * 1.12f, 1, c}, {0, 1, c}},
            6);  // open below: hidden inside the ring under it
    const Vector3 from = trunkPoint(t0), to = trunkPoint(t1);
    mesh->Append(ring, Matrix4::TRS(from, FromUp(to - from), {1, (to - from).Length(), 1}));
  }
  const Vector3 top = trunkPoint(1);
  const Color darkLeaves = leaves * Color(0.78f, 0.85f, 0.78f, 1);
  const int leafCount = 6;
  for (int l = 0; l < leafCount; ++l) {
    // Leaves are spaced 60 degrees apart and each is turned on by up to 0.3 of that, or 18
    // degrees, so they cannot change order.
    const float angle = 2 * math::Pi * (l + 0.3f * Hash01(seed + 100 + l)) / leafCount;
    const Vector3 out{std::sin(angle), 0, std::cos(angle)};
    const Vector3 side{out.z, 0, -out.x};
    const float length = height * (0.42f + 0.1f * Hash01(seed + 200 + l));
    constexpr int pieces = 3;
    Vector3 prev = top;
    for (int p = 0; p < pieces; ++p) {
      const float t = static_cast<float>(p + 1) / pieces;
      // Rises a little, then droops: a parabola over the leaf's length.
      const Vector3 next =
          top + out * (length * t) + Vector3{0, length * (0.25f * t - 0.55f * t * t), 0};
      // Uses the same width curve as w1, taken at the piece's start, so neighbouring pieces meet
      // without a step. The curve starts at about 5% of the length and falls to zero at the tip.
      const float w0 =
          length * 0.16f * std::sin(math::Pi * (static_cast<float>(p) / pieces * 0.9f + 0.1f));
      const float w1 = length * 0.16f * std::sin(math::Pi * (t * 0.9f + 0.1f));
      const Vector3 fold{0, length * 0.03f, 0};  // the midrib sits higher: a shallow V
      const Vector3 a = prev + fold, b = next + fold;
      const Vector3 la = prev + side * w0, lb = next + side * w1, ra = prev - side * w0,
                    rb = next - side * w1;
      for (const auto& [x, y, z, c] :
           {std::tuple{a, la, lb, leaves}, std::tuple{a, lb, b, leaves},
            std::tuple{a, b, rb, darkLeaves}, std::tuple{a, rb, ra, darkLeaves}}) {
        mesh->AddTriangle(x, y, z, c);  // both windings: leaves show from above and below
        mesh->AddTriangle(x, z, y, c);
      }
      prev = next;
    }
  }
  // Three small brown balls hang just under the crown, 120 degrees apart and turned with the
  // trunk's lean.
  for (int k = 0; k < 3; ++k) {
    const float angle = 2 * math::Pi * k / 3 + leanAngle;
    const Vector3 at = top + Vector3{std::sin(angle) * height * 0.04f, -height * 0.03f,
                                     std::cos(angle) * height * 0.04f};
    mesh->Append(*MakeSphere(height * 0.03f, 1, Color::FromHex(0x6B4A2B)),
                 Matrix4::TRS(at, Quaternion::Identity(), Vector3::One()));
  }
  return Finish(mesh);
}

// --- Made on first use ---------------------------------------------------------------------------

std::shared_ptr<Mesh> MeshesOnFirstUse::Add(std::function<std::shared_ptr<Mesh>()> make) {
  auto mesh = std::make_shared<Mesh>();
  // Only a weak pointer is kept, so ownership stays with whoever receives the mesh.
  pending.push_back({mesh, std::move(make)});
  // Make switches the component off when its list runs empty, so a later addition has to wake it
  // again.
  SetEnabled(true);
  return mesh;
}

void MeshesOnFirstUse::Make(const Mesh* mesh) {
  // An entry whose mesh has been destroyed locks to null, so a null argument would otherwise match
  // it.
  if (!mesh) return;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const std::shared_ptr<Mesh> target = pending[i].Target.lock();
    if (target.get() != mesh) continue;
    // The function is taken out and its entry erased before it runs, so it may itself call Add or
    // Make without upsetting this list.
    const auto make = std::move(pending[i].Make);
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    if (const std::shared_ptr<Mesh> made = make ? make() : nullptr) {
      // The arrays are moved into the existing object because renderers already hold a pointer to
      // it. A missing function or a null result leaves the mesh empty, and it is not tried again.
      target->Positions = std::move(made->Positions);
      target->Normals = std::move(made->Normals);
      target->Colors = std::move(made->Colors);
      target->UVs = std::move(made->UVs);
      target->Indices = std::move(made->Indices);
      target->Apply();
    }
    break;
  }
  if (pending.empty()) SetEnabled(false);
}

void MeshesOnFirstUse::LateUpdate() {
  // A watched renderer may have been destroyed, which its handle reports as null. Meshes already
  // made match no entry in Make, so checking them each frame costs little.
  for (const Handle<MeshRenderer>& renderer : Watched)
    if (const MeshRenderer* r = renderer.Get()) Make(r->SharedMesh.get());
}

}  // namespace meshes
