#include "platform/render.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/log.h"

namespace {

// The winding decides the side: a = (0,0,0), b = (0,0,1), c = (1,0,0) gives (0,1,0), and swapping
// b and c gives (0,-1,0).
Vector3 FaceNormal(Vector3 a, Vector3 b, Vector3 c) {
  const Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
  return n.SqrLength() > 0 ? n : Vector3::Up();  // degenerate triangles still get a unit normal
}

/// The 3x3 cofactor matrix of `m` (column-major, like Matrix4): the inverse transpose times the
/// determinant, which is what normals need (scale is normalised away afterwards).
struct NormalMatrix {
  // Row-major, already multiplied by the determinant's sign; AffineInverse has to undo that sign,
  // while Apply uses the values as they are.
  float c[9];
  float determinant;

  explicit NormalMatrix(const Matrix4& m) {
    const float a = m.m[0], b = m.m[4], cc = m.m[8];
    const float d = m.m[1], e = m.m[5], f = m.m[9];
    const float g = m.m[2], h = m.m[6], i = m.m[10];
    // Row-major cofactors of [[a b c][d e f][g h i]].
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float D = -(b * i - cc * h), E = a * i - cc * g, F = -(a * h - b * g);
    const float G = b * f - cc * e, H = -(a * f - cc * d), I = a * e - b * d;
    // Kept with its sign: below zero means the matrix mirrors, which TransformBy and Append test
    // to decide whether to swap the winding.
    determinant = a * A + b * B + cc * C;
    // Cofactor matrix rows (A B C), (D E F), (G H I); stored row-major here.
    const float sign = determinant < 0 ? -1.0f : 1.0f;
    const float values[9] = {A, B, C, D, E, F, G, H, I};
    // Without the sign a mirror would turn normals inside out. For scale (-1, 1, 1) the diagonal
    // cofactors are 1, -1, -1 and the determinant is -1, so the stored diagonal is -1, 1, 1: an x
    // normal flips and an up normal stays up.
    for (int k = 0; k < 9; ++k) c[k] = values[k] * sign;
  }

  Vector3 Apply(Vector3 n) const {
    const Vector3 r{c[0] * n.x + c[1] * n.y + c[2] * n.z, c[3] * n.x + c[4] * n.y + c[5] * n.z,
                    c[6] * n.x + c[7] * n.y + c[8] * n.z};
    // A matrix that flattens two axes has only zero cofactors, and a source normal may itself be
    // zero; both end as the up vector, so the result keeps unit length.
    const Vector3 unit = r.Normalized();
    return unit.SqrLength() > 0 ? unit : Vector3::Up();
  }
};

/// Inverse of an affine matrix (rotation, scale, translation); identity for a singular one.
Matrix4 AffineInverse(const Matrix4& m) {
  const NormalMatrix cof(m);
  // The limit is absolute, so very small scales count as singular too: a uniform scale of 1e-7 has
  // a determinant of about 1e-21 and gives identity.
  if (std::fabs(cof.determinant) < 1e-20f) return Matrix4::Identity();
  // inverse = transpose(cofactor) / det; cof.c holds sign(det) * cofactor (row-major).
  const float s = (cof.determinant < 0 ? -1.0f : 1.0f) / cof.determinant;
  // The steps below write the 3x3 part and the translation; the bottom row stays as the default
  // constructor sets it.
  Matrix4 r;
  // r[row][col] = cofactor[col][row] * s; column-major element [col * 4 + row].
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) r.m[col * 4 + row] = cof.c[col * 3 + row] * s;
  const Vector3 t{m.m[12], m.m[13], m.m[14]};
  // The inverse translation is the inverted 3x3 part applied to -t, so the loops above must have
  // finished. For scale 2 and x translation 6, m[0] is 0.5 and m[12] is -3: a point at 1 maps to 8
  // and back to 4 - 3 = 1.
  r.m[12] = -(r.m[0] * t.x + r.m[4] * t.y + r.m[8] * t.z);
  r.m[13] = -(r.m[1] * t.x + r.m[5] * t.y + r.m[9] * t.z);
  r.m[14] = -(r.m[2] * t.x + r.m[6] * t.y + r.m[10] * t.z);
  return r;
}

/// Active in the hierarchy and not on its way out (nor any of its parents).
bool Drawn(const GameObject& object) {
  // Starts at the object itself and climbs to the root, so one inactive or destroy-queued ancestor
  // hides the whole subtree.
  for (const Transform* t = &object.transform(); t; t = t->Parent()) {
    const GameObject& o = t->gameObject();
    if (!o.ActiveSelf() || o.IsDestroyQueued()) return false;
  }
  return true;
}

// Scales a bounding sphere from mesh space to world space. Under scales (1, 3, 2) the result is 3,
// so a radius of 2 becomes 6; using a smaller axis would cull stretched meshes that still reach
// into view.
float MaxAxisScale(const Matrix4& m) {
  const auto column = [&](int c) {
    return Vector3{m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}.Length();
  };
  return std::max({column(0), column(1), column(2)});
}

/// A mesh's bounding box where its model matrix puts it: the centre and the three half edges (a
/// box turned, stretched or sheared as the matrix does). A wide mesh (a stretch of road with its
/// sand reaching far out to both sides) fills little of the sphere around it, so culling by the
/// box drops what lies behind the camera or past the fog that the sphere keeps.
struct PlacedBox {
  Vector3 Center;
  Vector3 Half[3];

  PlacedBox(const Mesh& mesh, const Matrix4& model)
      : Center(model.MultiplyPoint(mesh.BoundsCenter())) {
    const Vector3 size = (mesh.BoundsMax() - mesh.BoundsMin()) * 0.5f;
    const float halves[3] = {size.x, size.y, size.z};
    for (int c = 0; c < 3; ++c)
      Half[c] = Vector3{model.m[c * 4], model.m[c * 4 + 1], model.m[c * 4 + 2]} * halves[c];
  }
  /// How far the box reaches from its centre along the unit direction (x, y, z).
  float ReachAlong(float x, float y, float z) const {
    float reach = 0;
    for (const Vector3& h : Half) reach += std::fabs(h.x * x + h.y * y + h.z * z);
    return reach;
  }
  /// The distance from `point` to the nearest point of the world-aligned box around this one.
  float DistanceFrom(Vector3 point) const {
    const float gap[3] = {std::fabs(point.x - Center.x) - ReachAlong(1, 0, 0),
                          std::fabs(point.y - Center.y) - ReachAlong(0, 1, 0),
                          std::fabs(point.z - Center.z) - ReachAlong(0, 0, 1)};
    float squared = 0;
    for (float g : gap) squared += g > 0 ? g * g : 0.0f;
    return std::sqrt(squared);
  }
};

/// Six planes (normal xyz, distance w) of a view-projection matrix, pointing inwards.
struct Frustum {
  float planes[6][4];

  explicit Frustum(const Matrix4& vp) {
    // Element (row r, column k) of a column-major matrix sits at k * 4 + r.
    const auto row = [&](int r, int k) { return vp.m[k * 4 + r]; };
    for (int p = 0; p < 6; ++p) {
      const int axis = p / 2;
      const float sign = (p % 2 == 0) ? 1.0f : -1.0f;
      float length = 0;
      for (int k = 0; k < 4; ++k) {
        // A point is inside the clip volume when -w <= x, y, z <= w. Planes 0 and 1 are w + x >= 0
        // and w - x >= 0, planes 2 and 3 do the same for y, and 4 and 5 for z.
        planes[p][k] = row(3, k) + sign * row(axis, k);
        if (k < 3) length += planes[p][k] * planes[p][k];
      }
      length = std::sqrt(length);
      // Dividing by the length of the normal turns the plane value into a distance in units, which
      // Sees compares with a radius. A plane with a zero normal is left undivided.
      if (length > 0)
        for (float& v : planes[p]) v /= length;
    }
  }

  bool Sees(Vector3 c, float radius) const {
    for (const auto& p : planes)
      if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
  }
  /// Whether any of `box` may be inside: false only when it lies wholly outside one plane.
  bool Sees(const PlacedBox& box) const {
    const Vector3& c = box.Center;
    for (const auto& p : planes)
      if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -box.ReachAlong(p[0], p[1], p[2]))
        return false;
    return true;
  }
};

// Returns the same address on each call, so renderers without a material compare equal in the
// opaque sort and end up grouped.
const Material& DefaultMaterial() {
  static const Material material;  // immutable: a plain white lit surface for renderers without one
  return material;
}

// Tells whether a command can extend a batch: the state must match and its indices must begin
// where the batch ends, so a batch of 0+6 accepts a command starting at 6 but not at 9. Clip
// rectangles are compared when clipping is on, and blurs do not merge.
bool Contiguous(const UIBatch& batch, const UIDrawCommand& c) {
  return batch.Kind == UIDrawCommand::EKind::QUADS && c.Kind == UIDrawCommand::EKind::QUADS &&
         batch.Image == c.Image && batch.AlphaOnlyTexture == c.AlphaOnlyTexture &&
         batch.Clipped == c.Clipped &&
         (!c.Clipped || (batch.Clip.X == c.Clip.X && batch.Clip.Y == c.Clip.Y &&
                         batch.Clip.Width == c.Clip.Width && batch.Clip.Height == c.Clip.Height)) &&
         batch.FirstIndex + batch.IndexCount == c.FirstIndex;
}

}  // namespace

// --- Mesh ----------------------------------------------------------------------------------------

void Mesh::Apply() {
  if (released) {
    if (Positions.empty() && Indices.empty()) {
      // An edit of data that is no longer here would upload nothing: keep drawing the GPU copy.
      Debug::LogWarning(
          "Mesh::Apply: the mesh's data was released after upload; fill its arrays anew first");
      return;
    }
    released = false;
  }
  ++version;
  // A mesh that is only drawn frees its arrays once uploaded: trimming them first would only copy
  // them, and leave the grown blocks behind in the heap beside the copies.
  if (grown && !ReleaseDataAfterUpload) {
    // shrink_to_fit leaves an array already at its size alone.
    Positions.shrink_to_fit();
    Normals.shrink_to_fit();
    Colors.shrink_to_fit();
    UVs.shrink_to_fit();
    Indices.shrink_to_fit();
    grown = false;
  }
  if (Positions.empty()) {
    boundsMin = boundsMax = Vector3::Zero();
    boundsRadius = 0;
    return;
  }
  boundsMin = boundsMax = Positions.front();
  for (const Vector3& p : Positions) {
    boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y),
                 std::min(boundsMin.z, p.z)};
    boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y),
                 std::max(boundsMax.z, p.z)};
  }
  const Vector3 center = BoundsCenter();
  float radiusSquared = 0;
  for (const Vector3& p : Positions)
    radiusSquared = std::max(radiusSquared, (p - center).SqrLength());
  boundsRadius = std::sqrt(radiusSquared);
}

bool Mesh::IsValid(std::string* why) const {
  const auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  // Tested first because the emptied arrays would pass each check below. A mesh that is simply
  // empty is valid.
  if (released) return fail("its data was released after upload");
  const std::size_t n = Positions.size();
  // Normals are required per vertex, whereas colours and uvs may also be left out entirely.
  if (Normals.size() != n)
    return fail("normals: " + std::to_string(Normals.size()) + " for " + std::to_string(n) +
                " positions");
  if (!Colors.empty() && Colors.size() != n)
    return fail("colours: " + std::to_string(Colors.size()) + " for " + std::to_string(n) +
                " positions");
  if (!UVs.empty() && UVs.size() != n)
    return fail("uvs: " + std::to_string(UVs.size()) + " for " + std::to_string(n) + " positions");
  if (Indices.size() % 3 != 0)
    return fail("index count " + std::to_string(Indices.size()) + " is not a multiple of 3");
  for (std::uint32_t index : Indices)
    if (index >= n)
      return fail("index " + std::to_string(index) + " out of range for " + std::to_string(n) +
                  " vertices");
  return true;
}

void Mesh::ReleaseData() {
  // A second call would overwrite the saved counts with zeros.
  if (released) return;
  // The counts are saved before the arrays go: PlanFrame skips a mesh whose TriangleCount is 0, so
  // losing them would make the released mesh disappear.
  releasedVertices = static_cast<int>(Positions.size());
  releasedTriangles = static_cast<int>(Indices.size() / 3);
  // Swapping with empty arrays frees the memory (clear() would keep it).
  std::vector<Vector3>().swap(Positions);
  std::vector<Vector3>().swap(Normals);
  std::vector<Color>().swap(Colors);
  std::vector<Vector2>().swap(UVs);
  std::vector<std::uint32_t>().swap(Indices);
  grown = false;
  released = true;
}

bool Mesh::RemakeReleasedData() {
  if (released && Remake) Remake(*this);
  return !released;
}

void Mesh::Grow(std::size_t vertices, std::size_t indices) {
  // Set even when the capacity already suffices, so the next Apply trims whatever spare room is
  // left.
  grown = true;
  const auto room = [](auto& array, std::size_t size) {
    // Reserving just the needed size could reallocate on each append. At capacity 300 a request
    // for 303 reserves 600, so the following triangles fit without another copy.
    if (array.capacity() < size) array.reserve(std::max(size, 2 * array.capacity()));
  };
  room(Positions, vertices);
  room(Normals, vertices);
  room(Colors, vertices);
  room(UVs, vertices);
  room(Indices, indices);
}

// Needs an Apply afterwards, like the other editing methods, as bounds and version are untouched
// here.
void Mesh::AddTriangle(Vector3 a, Vector3 b, Vector3 c, Color color, Vector2 uvA, Vector2 uvB,
                       Vector2 uvC) {
  // Index of the first new vertex, taken before anything is pushed.
  const std::size_t base = Positions.size();
  Grow(base + 3, Indices.size() + 3);
  // Optional arrays may be shorter than Positions, so they are first padded to it. With 6 vertices
  // and no colours, 6 whites are added and the new colours land at 6 to 8; without padding they
  // would land at 0 to 2.
  Colors.resize(base, Color::White());
  UVs.resize(base);
  Normals.resize(base, Vector3::Up());
  const Vector3 n = FaceNormal(a, b, c);
  for (const Vector3& p : {a, b, c}) {
    Positions.push_back(p);
    Normals.push_back(n);
    Colors.push_back(color);
  }
  UVs.push_back(uvA);
  UVs.push_back(uvB);
  UVs.push_back(uvC);
  for (std::uint32_t k = 0; k < 3; ++k) Indices.push_back(static_cast<std::uint32_t>(base) + k);
}

// Cuts along the a-c diagonal into six separate vertices, with uvs running from (0,0) at a to
// (1,1) at c. Each half has its own face normal, so a quad that is not flat shows a crease.
void Mesh::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color) {
  AddTriangle(a, b, c, color, {0, 0}, {1, 0}, {1, 1});
  AddTriangle(a, c, d, color, {0, 0}, {1, 1}, {0, 1});
}

// Smooths across shared indices, not shared positions: vertices at the same place with different
// indices keep separate normals, so a faceted mesh stays faceted.
void Mesh::RecalculateNormals() {
  std::vector<Vector3> sum(Positions.size());
  // Written as t + 2 < size because size - 2 would wrap around on an empty unsigned size; a
  // trailing partial triangle is ignored.
  for (std::size_t t = 0; t + 2 < Indices.size(); t += 3) {
    const std::uint32_t i0 = Indices[t], i1 = Indices[t + 1], i2 = Indices[t + 2];
    if (i0 >= sum.size() || i1 >= sum.size() || i2 >= sum.size()) continue;
    // The cross product's length is twice the area: larger triangles weigh more.
    const Vector3 n = Vector3::Cross(Positions[i1] - Positions[i0], Positions[i2] - Positions[i0]);
    sum[i0] += n;
    sum[i1] += n;
    sum[i2] += n;
  }
  Normals.resize(Positions.size());
  for (std::size_t i = 0; i < sum.size(); ++i) {
    const Vector3 n = sum[i].Normalized();
    // Vertices that no triangle uses, or whose face normals cancel out, have a zero sum and point
    // up.
    Normals[i] = n.SqrLength() > 0 ? n : Vector3::Up();
  }
}

void Mesh::MakeFaceted() {
  Mesh faceted;
  // Each index becomes its own vertex, so a cube of 8 vertices and 36 indices grows to 36
  // vertices.
  faceted.Grow(Indices.size(), Indices.size());
  for (std::size_t t = 0; t + 2 < Indices.size(); t += 3) {
    const std::uint32_t i[3] = {Indices[t], Indices[t + 1], Indices[t + 2]};
    // Triangles with an index out of range are dropped, and vertices that no triangle names
    // disappear as well.
    if (i[0] >= Positions.size() || i[1] >= Positions.size() || i[2] >= Positions.size()) continue;
    const Color color = Colors.size() == Positions.size() ? Colors[i[0]] : Color::White();
    const auto uv = [&](std::uint32_t k) {
      return UVs.size() == Positions.size() ? UVs[k] : Vector2{};
    };
    faceted.AddTriangle(Positions[i[0]], Positions[i[1]], Positions[i[2]], color, uv(i[0]),
                        uv(i[1]), uv(i[2]));
    if (Colors.size() == Positions.size()) {
      // Keep each corner's own colour (gradients survive faceting).
      const std::size_t base = faceted.Colors.size() - 3;
      for (int k = 0; k < 3; ++k) faceted.Colors[base + k] = Colors[i[k]];
    }
  }
  // The new arrays are built aside because the loop still reads the old ones through the old
  // indices. Moving just the arrays leaves this mesh's version, bounds and GPU slot in place.
  Positions = std::move(faceted.Positions);
  Normals = std::move(faceted.Normals);
  Colors = std::move(faceted.Colors);
  UVs = std::move(faceted.UVs);
  Indices = std::move(faceted.Indices);
  // The temporary mesh's own flag is not moved with its arrays, so it is set here for Apply to
  // trim them.
  grown = true;
}

// Covers the vertices present now, so call it once the positions are in.
void Mesh::SetColor(Color color) { Colors.assign(Positions.size(), color); }

void Mesh::TransformBy(const Matrix4& matrix) {
  const NormalMatrix normalMatrix(matrix);
  // The bounds still describe the old positions until Apply.
  for (Vector3& p : Positions) p = matrix.MultiplyPoint(p);
  for (Vector3& n : Normals) n = normalMatrix.Apply(n);
  if (normalMatrix.determinant < 0)  // a mirror turns the winding; swap to keep the front in front
    for (std::size_t t = 0; t + 2 < Indices.size(); t += 3)
      std::swap(Indices[t + 1], Indices[t + 2]);
}

void Mesh::Append(const Mesh& source, const Matrix4& matrix, Color tint) {
  if (source.released) {
    Debug::LogWarning("Mesh::Append: the source's data was released after upload; nothing added");
    return;
  }
  // Source indices count from 0, so this offset makes them name the copied vertices.
  const std::size_t base = Positions.size();
  const std::size_t n = source.Positions.size();
  const NormalMatrix normalMatrix(matrix);
  Grow(base + n, Indices.size() + source.Indices.size());
  Colors.resize(base, Color::White());
  UVs.resize(base);
  Normals.resize(base, Vector3::Up());
  for (std::size_t i = 0; i < n; ++i) {
    Positions.push_back(matrix.MultiplyPoint(source.Positions[i]));
    // A short normal array is used as far as it goes, while colours and uvs are taken when they
    // match the vertex count and otherwise replaced as a whole.
    Normals.push_back(
        normalMatrix.Apply(i < source.Normals.size() ? source.Normals[i] : Vector3::Up()));
    Colors.push_back((source.Colors.size() == n ? source.Colors[i] : Color::White()) * tint);
    UVs.push_back(source.UVs.size() == n ? source.UVs[i] : Vector2{});
  }
  // Triangle (0, 1, 2) appended at base 100 becomes (100, 101, 102), or (100, 102, 101) under a
  // mirror, so its front keeps facing outwards.
  const bool mirrored = normalMatrix.determinant < 0;
  for (std::size_t t = 0; t + 2 < source.Indices.size(); t += 3) {
    const std::uint32_t a = source.Indices[t], b = source.Indices[t + 1], c = source.Indices[t + 2];
    Indices.push_back(static_cast<std::uint32_t>(base + a));
    Indices.push_back(static_cast<std::uint32_t>(base + (mirrored ? c : b)));
    Indices.push_back(static_cast<std::uint32_t>(base + (mirrored ? b : c)));
  }
}

// Returns a mesh in each case, an empty one when no part was usable, with Apply already called.
std::shared_ptr<Mesh> Mesh::Combine(const std::vector<Part>& parts) {
  auto combined = std::make_shared<Mesh>();
  std::size_t vertices = 0, indices = 0;
  for (const Part& part : parts)
    if (part.Source) {
      vertices += part.Source->Positions.size();
      indices += part.Source->Indices.size();
    }
  // Reserving the totals up front lets each Append find room without copying earlier parts. Parts
  // skipped below are counted too; Apply trims that excess once something was appended.
  combined->Positions.reserve(vertices);
  combined->Normals.reserve(vertices);
  combined->Colors.reserve(vertices);
  combined->UVs.reserve(vertices);
  combined->Indices.reserve(indices);
  for (const Part& part : parts) {
    std::string why;
    if (!part.Source) {
      Debug::LogWarning("Mesh::Combine: skipped a part without a mesh");
      continue;
    }
    // Append does not range-check indices, so invalid parts have to be stopped here.
    if (!part.Source->IsValid(&why)) {
      Debug::LogWarning("Mesh::Combine: skipped an invalid part (" + why + ")");
      continue;
    }
    combined->Append(*part.Source, part.Transform, part.Tint);
  }
  combined->Apply();
  return combined;
}

// --- MeshRenderer --------------------------------------------------------------------------------

Matrix4 MeshRenderer::DrawMatrix() const {
  // When the handle yields no object the mesh falls back to its own transform and BindOffset is
  // ignored.
  if (GameObject* bone = Bone.Get()) return bone->transform().LocalToWorld() * BindOffset;
  return transform().LocalToWorld();
}

void MeshRenderer::AttachToBone(GameObject& bone) {
  // Multiplying by the bone's inverse cancels the bone's present matrix. With the bone at x = 5
  // and this object at x = 7 the offset is 2, and the mesh follows to 12 when the bone moves to
  // 10. A singular bone matrix gives an identity inverse, so the offset is then this object's
  // world matrix.
  BindOffset = AffineInverse(bone.transform().LocalToWorld()) * transform().LocalToWorld();
  Bone = Handle<GameObject>(bone);
}

// --- Frame plan ----------------------------------------------------------------------------------

int FramePlan::DrawCallCount() const {
  // A pass with sky, 10 opaque items, 2 transparent ones and 5 blobs counts 1 + 12 + 1 = 14; one
  // quad batch and one blur add 1 + 3, making 18.
  int calls = 0;
  for (const CameraPass& pass : Passes)
    calls += (pass.Sky ? 1 : 0) + static_cast<int>(pass.Opaque.size() + pass.Transparent.size()) +
             (pass.Blobs.empty() ? 0 : 1);
  for (const UIBatch& batch : UI)
    calls += batch.Kind == UIDrawCommand::EKind::BACKDROP_BLUR ? BlurDrawCalls : 1;
  return calls;
}

// Mesh::TriangleCount also answers for released meshes, and each blob counts as two triangles.
// Blur batches keep an IndexCount of 0 and so add nothing; the sky is not counted.
int FramePlan::TriangleCount() const {
  int triangles = 0;
  for (const CameraPass& pass : Passes) {
    for (const DrawItem& item : pass.Opaque) triangles += item.DrawMesh->TriangleCount();
    for (const DrawItem& item : pass.Transparent) triangles += item.DrawMesh->TriangleCount();
    triangles += static_cast<int>(pass.Blobs.size()) * 2;
  }
  for (const UIBatch& batch : UI) triangles += static_cast<int>(batch.IndexCount / 3);
  return triangles;
}

namespace {

// --- Planning a frame, in its steps: what is drawn, each camera's pass (culled, then sorted), and
// the interface's batches.

/// The enabled cameras in depth order, and the visible mesh renderers with their draw matrices.
void GatherDrawn(const Scene& scene, FramePlan& plan) {
  auto& cameras = plan.ScratchCameras;
  auto& renderers = plan.ScratchRenderers;
  auto& matrices = plan.ScratchMatrices;
  cameras.clear();
  renderers.clear();
  matrices.clear();
  // The scene keeps its renderers and cameras in lists: the plan never walks the tree.
  for (const Component* c : scene.Cameras()) {
    const auto* camera = static_cast<const Camera*>(c);
    if (camera->IsEnabled() && Drawn(camera->gameObject())) cameras.push_back(camera);
  }
  for (const Component* c : scene.MeshRenderers()) {
    const auto* renderer = static_cast<const MeshRenderer*>(c);
    if (!renderer->Visible || !Drawn(renderer->gameObject())) continue;
    renderers.push_back(renderer);
    matrices.push_back(renderer->DrawMatrix());
  }
  // Insertion sort: stable (equal depths keep scene order), and it allocates nothing.
  for (std::size_t i = 1; i < cameras.size(); ++i)
    for (std::size_t j = i; j > 0 && cameras[j]->Depth < cameras[j - 1]->Depth; --j)
      std::swap(cameras[j], cameras[j - 1]);
}

/// A render-texture camera that refreshes every few frames skips the others: its picture keeps
/// the last frame it filmed.
bool FilmsThisFrame(const Camera& camera, std::uint64_t frame) {
  if (!camera.TargetTexture || camera.RefreshEvery <= 1) return true;
  return (frame + static_cast<std::uint64_t>(std::max(camera.RefreshPhase, 0))) %
             static_cast<std::uint64_t>(camera.RefreshEvery) ==
         0;
}

/// Sets `pass` up for `camera`, emptied of the last frame's items (their capacity kept).
void StartPass(CameraPass& pass, const Camera& camera, int width, int height) {
  pass.View = &camera;
  pass.Target = camera.TargetTexture.get();
  pass.Width = width;
  pass.Height = height;
  pass.ViewMatrix = camera.ViewMatrix();
  pass.ProjectionMatrix = camera.ProjectionMatrix();
  pass.Sky = camera.ClearToSky;
  pass.Opaque.clear();
  pass.Transparent.clear();
  pass.Blobs.clear();
  pass.Culled = 0;
}

/// The blob under a renderer that casts one: wider and fainter as it rises, gone at the fade
/// height.
void AddBlobShadow(CameraPass& pass, const Frustum& frustum, const MeshRenderer& renderer,
                   const Matrix4& model, const RenderSettings& settings) {
  if (!renderer.CastBlobShadow || renderer.BlobRadius <= 0 || settings.BlobShadowOpacity <= 0)
    return;
  const Vector3 origin{model.m[12], model.m[13], model.m[14]};
  const float ground = settings.GroundHeightAt ? settings.GroundHeightAt(origin.x, origin.z) : 0.0f;
  const float height = std::max(0.0f, origin.y - ground);
  const float fade = settings.BlobFadeHeight > 0 ? 1.0f - height / settings.BlobFadeHeight : 1.0f;
  const float radius = renderer.BlobRadius * (1.0f + 0.6f * std::clamp(1.0f - fade, 0.0f, 1.0f));
  const Vector3 center{origin.x, ground, origin.z};
  if (fade > 0 && frustum.Sees(center, radius))
    pass.Blobs.push_back({center, radius, settings.BlobShadowOpacity * fade});
}

/// Culling: the renderers on the camera's layers, their blobs, and those of their meshes that are
/// inside the view and not wholly beyond the fog's end (by the sphere around each and by its box,
/// whichever is tighter), as opaque or transparent items.
void CullInto(CameraPass& pass, const FramePlan& plan, const RenderSettings& settings) {
  const Frustum frustum(pass.ProjectionMatrix * pass.ViewMatrix);
  const Vector3 eye = pass.View->transform().Position();
  const std::uint32_t cullingMask = pass.View->CullingMask;
  for (std::size_t r = 0; r < plan.ScratchRenderers.size(); ++r) {
    const MeshRenderer* renderer = plan.ScratchRenderers[r];
    const int layer = renderer->gameObject().Layer();
    if (layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u) == 0) continue;
    const Matrix4& model = plan.ScratchMatrices[r];
    AddBlobShadow(pass, frustum, *renderer, model, settings);

    const Mesh* mesh = renderer->SharedMesh.get();
    if (!mesh || mesh->TriangleCount() == 0) continue;
    const Material* material =
        renderer->SharedMaterial ? renderer->SharedMaterial.get() : &DefaultMaterial();
    const Vector3 center = model.MultiplyPoint(mesh->BoundsCenter());
    const float radius = mesh->BoundsRadius() * MaxAxisScale(model);
    const float depth = -pass.ViewMatrix.MultiplyPoint(center).z;
    const bool fogs = settings.FogEnabled && material->Fogged;
    bool hidden = (fogs && depth - radius > settings.FogEnd) || !frustum.Sees(center, radius);
    if (!hidden) {
      const PlacedBox box(*mesh, model);
      hidden = (fogs && box.DistanceFrom(eye) > settings.FogEnd) || !frustum.Sees(box);
    }
    if (hidden) {
      ++pass.Culled;
      continue;
    }
    DrawItem item{renderer, mesh, material, model, depth};
    (material->Transparent ? pass.Transparent : pass.Opaque).push_back(item);
  }
}

/// Sorting: opaque items grouped by material, then mesh, so state changes are few; transparent
/// ones far to near.
/// Materials that a renderer shades alike (one program each: texture, light and fog on or off)
/// share a key, so a pass sorted by it switches programs least.
unsigned ShadingKey(const Material& m) {
  return (m.MainTexture ? 1u : 0u) | (m.Lit ? 2u : 0u) | (m.Fogged ? 4u : 0u);
}

void SortPass(CameraPass& pass) {
  std::sort(pass.Opaque.begin(), pass.Opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (const unsigned ka = ShadingKey(*a.DrawMaterial), kb = ShadingKey(*b.DrawMaterial); ka != kb)
      return ka < kb;
    if (a.DrawMaterial != b.DrawMaterial)
      return std::less<const Material*>()(a.DrawMaterial, b.DrawMaterial);
    if (a.DrawMesh != b.DrawMesh) return std::less<const Mesh*>()(a.DrawMesh, b.DrawMesh);
    return a.ViewDepth < b.ViewDepth;
  });
  std::sort(pass.Transparent.begin(), pass.Transparent.end(),
            [](const DrawItem& a, const DrawItem& b) {
              if (a.ViewDepth != b.ViewDepth) return a.ViewDepth > b.ViewDepth;
              return std::less<const MeshRenderer*>()(a.Source, b.Source);
            });
}

/// One pass per camera that films this frame, culled and sorted.
void PlanCameraPasses(const RenderSettings& settings, int screenWidth, int screenHeight,
                      FramePlan& plan) {
  plan.ScreenCleared = false;
  std::size_t passCount = 0;
  for (const Camera* camera : plan.ScratchCameras) {
    if (!FilmsThisFrame(*camera, plan.Frame)) continue;
    const RenderTexture* target = camera->TargetTexture.get();
    const int width = target ? target->Width() : screenWidth;
    const int height = target ? target->Height() : screenHeight;
    if (width <= 0 || height <= 0) continue;
    if (plan.Passes.size() <= passCount) plan.Passes.emplace_back();
    CameraPass& pass = plan.Passes[passCount++];
    StartPass(pass, *camera, width, height);
    if (!target) plan.ScreenCleared = true;
    CullInto(pass, plan, settings);
    SortPass(pass);
  }
  plan.Passes.resize(passCount);
}

/// Logs a malformed interface command once per plan.
void ReportBadUICommand(FramePlan& plan, const std::string& what) {
  if (!plan.ReportedBadUICommand) Debug::LogWarning(what);
  plan.ReportedBadUICommand = true;
}

/// Every index names one of the list's vertices (else the list is not drawn this frame).
bool IndicesInRange(const UIDrawList& ui, FramePlan& plan) {
  const std::size_t vertexCount = ui.Vertices.size();
  for (std::uint32_t index : ui.Indices)
    if (index >= vertexCount) {
      ReportBadUICommand(plan, "UI draw list skipped this frame: index " + std::to_string(index) +
                                   " beyond its " + std::to_string(vertexCount) + " vertices");
      return false;
    }
  return true;
}

UIBatch BlurBatch(const UIDrawCommand& c) {
  UIBatch batch;
  batch.Kind = c.Kind;
  batch.Clipped = c.Clipped;
  batch.Clip = c.Clip;
  batch.BlurFactor = std::min(c.BlurFactor, 1.0f);
  return batch;
}

UIBatch QuadsBatch(const UIDrawCommand& c) {
  UIBatch batch;
  batch.Image = c.Image;
  batch.AlphaOnlyTexture = c.AlphaOnlyTexture;
  batch.Clipped = c.Clipped;
  batch.Clip = c.Clip;
  batch.FirstIndex = c.FirstIndex;
  batch.IndexCount = c.IndexCount;
  return batch;
}

/// Interface batching: consecutive commands of the same state merged into one draw; empty,
/// clipped-away and malformed commands left out.
void BatchInterface(const UIDrawList& ui, FramePlan& plan) {
  if (!IndicesInRange(ui, plan)) return;
  for (const UIDrawCommand& c : ui.Commands) {
    if (c.Kind == UIDrawCommand::EKind::BACKDROP_BLUR) {
      if (c.BlurFactor > 0) plan.UI.push_back(BlurBatch(c));
      continue;
    }
    if (c.IndexCount == 0) continue;
    if (static_cast<std::size_t>(c.FirstIndex) + c.IndexCount > ui.Indices.size() ||
        c.IndexCount % 3 != 0) {
      ReportBadUICommand(plan, "UI draw command skipped: indices " + std::to_string(c.FirstIndex) +
                                   "+" + std::to_string(c.IndexCount) + " outside the list's " +
                                   std::to_string(ui.Indices.size()) + " (or not whole triangles)");
      continue;
    }
    if (c.Clipped && (c.Clip.Width <= 0 || c.Clip.Height <= 0)) continue;  // clipped away entirely
    if (!plan.UI.empty() && Contiguous(plan.UI.back(), c))
      plan.UI.back().IndexCount += c.IndexCount;
    else
      plan.UI.push_back(QuadsBatch(c));
  }
}

}  // namespace

void PlanFrame(const Scene& scene, const RenderSettings& settings, int screenWidth,
               int screenHeight, const UIDrawList* ui, FramePlan& plan) {
  ++plan.Frame;
  GatherDrawn(scene, plan);
  PlanCameraPasses(settings, screenWidth, screenHeight, plan);
  plan.UI.clear();
  if (ui) BatchInterface(*ui, plan);
}
