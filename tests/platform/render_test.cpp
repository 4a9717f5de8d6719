// Meshes and what the renderer is asked to draw: mesh invariants for every procedural mesh,
// combining and transforming, bone-bound renderers, the frame plan (culling, sorting, UI batches)
// through the null renderer's draw-call count, the footballer's tree, and PNG files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/footballer.h"
#include "content/meshes.h"
#include "content/world_visuals.h"
#include "platform/camera.h"
#include "platform/capture.h"
#include "platform/headless/null_renderer.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "tests/test_support.h"

namespace {

// Absolute tolerance for lengths and positions after rotation and normalising, where rounding
// makes exact equality too strict. It suits shapes a few units in size, not coordinates in the
// thousands.
constexpr float kEpsilon = 1e-4f;

// `t` is a place in Indices, not a triangle number, so callers step by 3 and divide by 3 for
// messages. The result is left unnormalised: its length is twice the triangle's area, which lets
// callers spot slivers before dividing by a length near zero.
Vector3 TriangleNormal(const Mesh& m, std::size_t t) {
  const Vector3 a = m.Positions[m.Indices[t]], b = m.Positions[m.Indices[t + 1]],
                c = m.Positions[m.Indices[t + 2]];
  return Vector3::Cross(b - a, c - a);
}

/// Every vertex normal is unit length; for faceted meshes each corner's normal is the face normal
/// its winding gives (so front faces really face out).
void ExpectSound(const Mesh& m, const std::string& name, bool faceted) {
  std::string why;
  // Validity comes first because the loops below index Positions and Normals through Indices. A
  // failed ASSERT in a helper leaves only the helper; the calling test goes on to its next check.
  ASSERT_TRUE(m.IsValid(&why)) << name << ": " << why;
  ASSERT_GT(m.TriangleCount(), 0) << name;
  ASSERT_EQ(m.Colors.size(), m.Positions.size()) << name << ": every vertex carries a colour";
  for (const Vector3& n : m.Normals) ASSERT_NEAR(n.Length(), 1.0f, kEpsilon) << name;
  // A mesh that is not faceted may share a vertex between faces, so its normal need not match any
  // one of them; unit length is all that can be asked.
  if (!faceted) return;
  for (std::size_t t = 0; t < m.Indices.size(); t += 3) {
    const Vector3 face = TriangleNormal(m, t);
    if (face.Length() < 1e-9f) continue;  // a sliver: any unit normal will do
    // A dot product of 0.999 allows about 2.6 degrees between the stored normal and the one the
    // winding gives, enough for rounding but far from a flipped face, which gives -1.
    for (int k = 0; k < 3; ++k)
      ASSERT_GT(Vector3::Dot(face.Normalized(), m.Normals[m.Indices[t + k]]), 0.999f)
          << name << ": triangle " << t / 3 << " winds against its normal";
  }
}

/// For a closed shape around `centre`, every face points away from it.
void ExpectOutward(const Mesh& m, Vector3 centre, const std::string& name) {
  // The dot product is positive when `centre` lies behind the face's plane. That holds all round a
  // convex shape, but a dented one can fail though it is wound correctly, so callers choose which
  // meshes to pass.
  for (std::size_t t = 0; t < m.Indices.size(); t += 3) {
    const Vector3 face = TriangleNormal(m, t);
    // A sliver's cross product is close to zero, so the sign of the dot product below would be
    // rounding noise.
    if (face.Length() < 1e-9f) continue;
    // The middle of the triangle is used, but any point of its plane would give the same sign.
    const Vector3 mid = (m.Positions[m.Indices[t]] + m.Positions[m.Indices[t + 1]] +
                         m.Positions[m.Indices[t + 2]]) /
                        3;
    ASSERT_GT(Vector3::Dot(face, mid - centre), 0)
        << name << ": triangle " << t / 3 << " faces inwards";
  }
}

// Runs one table of meshes through the two helpers, then treats balls and goal nets apart, since a
// ball has an exact radius to check and a net needs uvs.
TEST(MeshTest, ProceduralMeshesAreSoundAndClosedShapesFaceOutwards) {
  struct Case {
    std::string name;
    std::shared_ptr<Mesh> mesh;
    bool faceted;
    bool closed;  // around BoundsCenter()
  };
  // The last two columns pick the checks. Surfaces such as the road strip or the flag enclose
  // nothing, so asking their faces to point away from the middle would be meaningless; the dune is
  // the one row without a normal per face.
  const std::vector<Case> cases = {
      {"box", meshes::MakeBox({1, 2, 3}, Color::White()), true, true},
      {"sphere 1", meshes::MakeSphere(0.5f, 1, Color::White()), true, true},
      {"sphere 3", meshes::MakeSphere(2, 3, Color::White()), true, true},
      {"capsule", meshes::MakeCapsule(0.2f, 1.0f, 10, Color::White()), true, true},
      {"cylinder", meshes::MakeCylinder(0.3f, 0.2f, 1.0f, 9, Color::White()), true, true},
      {"dome", meshes::MakeDome(1, -20, 12, 4, Color::White()), true, false},
      {"cone", meshes::MakeCone(0.2f, 0.5f, Color::White(), Color::Red()), true, false},
      {"dune", meshes::MakeDune({}), false, false},
      {"road", meshes::MakeRoadStrip({}), true, false},
      {"flag", meshes::MakeFlag(1.5f, 0.5f, 0.3f, Color::White(), Color::Red()), true, false},
      {"rock", meshes::MakeRock(1, Color::White(), 7), true, false},
      {"palm", meshes::MakePalm(8, Color::White(), Color::Green(), 3), true, false},
      {"goal frame", meshes::MakeGoal({}).Frame, true, false},
  };
  for (const Case& c : cases) {
    // The helpers report their own line on failure, so the trace is what tells which row was being
    // checked.
    SCOPED_TRACE(c.name);
    ExpectSound(*c.mesh, c.name, c.faceted);
    if (c.closed) ExpectOutward(*c.mesh, c.mesh->BoundsCenter(), c.name);
  }
  for (const char* pattern : {"panels", "plain", "halves", "stripes", "swirl", "flames", "stars"}) {
    // Radius 0.2 returns in the length check below: whatever the pattern, it may colour the ball
    // but must leave each vertex on the sphere around the origin.
    const auto ball =
        meshes::MakeBall(0.2f, {Color::White(), Color::Black(), Color::Red(), pattern});
    ExpectSound(*ball, pattern, true);
    ExpectOutward(*ball, {}, pattern);
    for (const Vector3& p : ball->Positions) ASSERT_NEAR(p.Length(), 0.2f, 1e-4f) << pattern;
  }
  // The net is asked only for validity and one uv per position; the frame has its own row in the
  // table above.
  const meshes::GoalMeshes goal = meshes::MakeGoal({});
  std::string why;
  EXPECT_TRUE(goal.Net->IsValid(&why)) << why;
  EXPECT_EQ(goal.Net->UVs.size(), goal.Net->Positions.size()) << "the net texture needs uvs";
}

TEST(MeshTest, ClassicBallHasTwelvePentagonsOfFiveEqualFaces) {
  // The corner third of each icosahedron face is the secondary colour: 12 corners, 5 faces each,
  // each corner triangle cut into (6/3)^2 = 4 small triangles: 12 * 5 * 4 = 240 of 720 triangles.
  const auto ball = meshes::MakeBall(1, {Color::White(), Color::Black(), Color::White(), "panels"});
  // 20 icosahedron faces, each cut into 6 x 6 = 36 small triangles, make 720.
  ASSERT_EQ(ball->TriangleCount(), 720);
  int dark = 0;
  // Looks at one vertex per triangle. This relies on the ball giving each triangle three vertices
  // of its own in one colour; with shared vertices the count would mean nothing.
  for (std::size_t v = 0; v < ball->Colors.size(); v += 3)
    dark += ball->Colors[v] == Color::Black();
  EXPECT_EQ(dark, 240);
}

TEST(MeshTest, UnknownBallPatternWarnsAndDrawsPanels) {
  // The capture has to exist before the mesh is made, or the warning would be missed.
  LogCapture log;
  const auto ball = meshes::MakeBall(1, {Color::White(), Color::Black(), Color::White(), "tartan"});
  EXPECT_TRUE(log.ContainsFragment("\"tartan\" is unknown"));
  // The same count as the "panels" ball: an unknown name still yields a full ball, not an empty
  // mesh.
  EXPECT_EQ(ball->TriangleCount(), 720);
}

TEST(MeshTest, BoundsHoldEveryPositionAfterApply) {
  Mesh m;
  // The corners are chosen so that the bounds mix them: the lowest x comes from the first, the
  // highest x from the second and the highest y and z from the third. No single vertex is the
  // maximum corner.
  m.AddTriangle({-1, 0, 0}, {3, 0, 0}, {0, 5, 2}, Color::White());
  m.Apply();
  EXPECT_EQ(m.BoundsMin(), (Vector3{-1, 0, 0}));
  EXPECT_EQ(m.BoundsMax(), (Vector3{3, 5, 2}));
  // The sphere may be larger than needed but must hold each vertex; the slack covers rounding in
  // the centre and radius.
  for (const Vector3& p : m.Positions)
    EXPECT_LE((p - m.BoundsCenter()).Length(), m.BoundsRadius() + kEpsilon);
  // Nothing is edited between the two Apply calls, so the version must rise on the call itself,
  // not on a detected difference.
  const std::uint32_t before = m.Version();
  m.Apply();
  EXPECT_GT(m.Version(), before) << "Apply marks the mesh for upload again";
}

TEST(MeshTest, ApplyTrimsTheArraysOfAGrownMeshButNotOfOneFilledInPlace) {
  // Built by appending: the arrays grow by doubling; once applied they hold no spare room.
  const auto sphere = meshes::MakeSphere(1, 2, Color::White());
  Mesh built;
  // Seven copies stand at x = 0, 2, ... 12, so the last one can be told from the others by its
  // offset.
  for (int k = 0; k < 7; ++k) built.Append(*sphere, Matrix4::TRS({2.0f * k, 0, 0}, {}, {1, 1, 1}));
  built.AddQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, Color::White());
  built.Apply();
  // The quad adds 6 vertices, not 4: its two triangles each have their own corners.
  const std::size_t vertices = 7 * sphere->Positions.size() + 6;
  ASSERT_EQ(built.Positions.size(), vertices);
  EXPECT_EQ(built.Positions.capacity(), vertices);
  EXPECT_EQ(built.Normals.capacity(), vertices);
  EXPECT_EQ(built.Colors.capacity(), vertices);
  EXPECT_EQ(built.UVs.capacity(), vertices);
  EXPECT_EQ(built.Indices.capacity(), built.Indices.size());
  EXPECT_TRUE(built.IsValid());
  // The last six vertices are the quad's, so index vertices - 7 is the final vertex of the seventh
  // sphere, shifted by 2 * 6 = 12. Trimming must not lose or reorder data.
  EXPECT_EQ(built.Positions[vertices - 7], (Vector3{12, 0, 0}) + sphere->Positions.back());

  // Refilled in place every frame (as particles are): its room is kept for the next frame.
  Mesh live;
  // Room for 600 with 30 in use, set directly on the vectors instead of through Append or AddQuad.
  // Shrinking here would force a new allocation as soon as the next frame needs more.
  live.Positions.reserve(600);
  live.Positions.resize(30);
  live.Normals.resize(30);
  live.Apply();
  EXPECT_GE(live.Positions.capacity(), 600u);
}

TEST(MeshTest, ReleasedDataKeepsCountsAndBoundsAndIsNeverReadAsAnEmptyMesh) {
  auto mesh = meshes::MakeSphere(2, 2, Color::White());
  // Moving the sphere off the origin makes the later bounds check meaningful: a centre reset to
  // zero by the release would otherwise look right.
  mesh->TransformBy(Matrix4::TRS({5, 0, 0}, Quaternion::Identity(), {1, 1, 1}));
  mesh->Apply();
  // Counts, bounds and version are read before the release, as the arrays they could be derived
  // from are gone afterwards.
  const int vertices = mesh->VertexCount(), triangles = mesh->TriangleCount();
  const Vector3 centre = mesh->BoundsCenter();
  const float radius = mesh->BoundsRadius();
  const std::uint32_t version = mesh->Version();
  mesh->ReleaseData();
  EXPECT_TRUE(mesh->DataReleased());
  EXPECT_EQ(mesh->Positions.capacity(), 0u) << "the memory is freed, not just cleared";
  EXPECT_EQ(mesh->Indices.capacity(), 0u);
  EXPECT_EQ(mesh->VertexCount(), vertices) << "frame statistics still count it";
  EXPECT_EQ(mesh->TriangleCount(), triangles);
  EXPECT_EQ(mesh->BoundsCenter(), centre) << "culling still places it";
  EXPECT_FLOAT_EQ(mesh->BoundsRadius(), radius);
  EXPECT_EQ(mesh->Version(), version) << "releasing is not a change to upload";

  // Log lines add up from here on: one from Combine, a second from Append and a third from Apply.
  // IsValid reports through `why` and adds none, which the count of 2 below confirms.
  LogCapture log;
  std::string why;
  EXPECT_FALSE(mesh->IsValid(&why));
  EXPECT_NE(why.find("released after upload"), std::string::npos) << why;
  const auto box = meshes::MakeBox({1, 1, 1}, Color::White());
  // The released mesh is put first, so the box must still be added after a part was skipped.
  const auto combined = Mesh::Combine({{mesh.get(), Matrix4::Identity(), Color::White()},
                                       {box.get(), Matrix4::Identity(), Color::White()}});
  EXPECT_EQ(combined->VertexCount(), box->VertexCount()) << "the released part is skipped";
  EXPECT_TRUE(log.ContainsFragment("released after upload")) << "and said so";
  Mesh appended;
  appended.Append(*mesh);
  EXPECT_EQ(appended.VertexCount(), 0);
  EXPECT_EQ(log.Lines().size(), 2u) << "appending it is refused aloud too";

  // Applying a mesh with no data could otherwise raise the version and cause an empty upload over
  // the copy still being drawn.
  mesh->Apply();
  EXPECT_EQ(mesh->Version(), version) << "an edit with no data keeps the GPU copy drawn";
  EXPECT_TRUE(mesh->DataReleased());
  EXPECT_EQ(log.Lines().size(), 3u);

  // New geometry starts from nothing: the count below is 1, not the old count plus 1, and the
  // version rises so that the new data is uploaded.
  mesh->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Color::Red());
  mesh->Apply();
  EXPECT_FALSE(mesh->DataReleased()) << "filled anew, it is an ordinary mesh again";
  EXPECT_GT(mesh->Version(), version);
  EXPECT_EQ(mesh->TriangleCount(), 1);
  EXPECT_TRUE(mesh->IsValid());
}

// Breaks one rule at a time and repairs it before breaking the next, so each message can come only
// from the fault just made.
TEST(MeshTest, IsValidNamesWhatIsWrong) {
  Mesh m;
  m.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Color::White());
  std::string why;
  ASSERT_TRUE(m.IsValid(&why));
  // Three vertices allow indices 0 to 2, so 7 is out of range.
  m.Indices.back() = 7;
  EXPECT_FALSE(m.IsValid(&why));
  EXPECT_NE(why.find("index 7 out of range"), std::string::npos) << why;
  m.Indices.back() = 2;
  m.Normals.pop_back();
  EXPECT_FALSE(m.IsValid(&why));
  EXPECT_NE(why.find("normals"), std::string::npos) << why;
  m.Normals.push_back(Vector3::Up());
  // Index 0 is in range, so the only thing wrong with the four indices is their number.
  m.Indices.push_back(0);
  EXPECT_FALSE(m.IsValid(&why));
  EXPECT_NE(why.find("multiple of 3"), std::string::npos) << why;
}

// Combines a plain part, a null one and a moved, tinted one, then compares the result vertex by
// vertex with the transform done by hand.
TEST(MeshTest, CombineOffsetsIndicesTransformsAndTints) {
  const auto box = meshes::MakeBox({1, 1, 1}, Color::White());
  const auto sphere = meshes::MakeSphere(1, 1, Color(0.5f, 0.5f, 0.5f, 1));
  const Matrix4 moved =
      Matrix4::TRS({10, 0, 0}, Quaternion::AngleAxis(90, Vector3::Up()), {2, 2, 2});
  LogCapture log;
  const auto combined = Mesh::Combine({{box.get(), Matrix4::Identity(), Color::White()},
                                       {nullptr, Matrix4::Identity(), Color::White()},
                                       {sphere.get(), moved, Color::Red()}});
  EXPECT_TRUE(log.ContainsFragment("without a mesh")) << "a null part is skipped, with a warning";
  ASSERT_EQ(combined->VertexCount(), box->VertexCount() + sphere->VertexCount());
  ASSERT_EQ(combined->TriangleCount(), box->TriangleCount() + sphere->TriangleCount());
  // If the sphere's indices were not shifted past the box's vertices, its triangles would join the
  // wrong corners and their normals would no longer match.
  ExpectSound(*combined, "combined", true);
  // Parts are laid out in the order given and the null part takes no room, so the sphere's
  // vertices start right after the box's.
  const std::size_t base = box->Positions.size();
  float furthest = 0;
  for (std::size_t i = 0; i < sphere->Positions.size(); ++i) {
    // Tracks the highest x by hand, for the bounds check at the end.
    furthest = std::max(furthest, moved.MultiplyPoint(sphere->Positions[i]).x);
    EXPECT_NEAR(
        (combined->Positions[base + i] - moved.MultiplyPoint(sphere->Positions[i])).Length(), 0,
        kEpsilon);
    // Grey 0.5 times red (1, 0, 0) gives (0.5, 0, 0), and alpha 1 * 1 stays 1. These values are
    // exact in binary, so plain equality holds.
    EXPECT_EQ(combined->Colors[base + i], (Color{0.5f, 0, 0, 1}))
        << "vertex colour times the part's tint";
  }
  // A unit sphere scaled by 2 and moved to x = 10 reaches towards 12; the looser 11 allows for a
  // coarse mesh with no vertex at the very tip. It also shows that the sphere, not the box, sets
  // the bound below.
  EXPECT_GT(furthest, 11);
  EXPECT_FLOAT_EQ(combined->BoundsMax().x, furthest)
      << "Combine applies: the bounds include the moved sphere";
}

// Scales whose product is negative, such as -1 * 1 * 1 or 2 * -1 * 0.5, turn triangles inside out,
// so their winding must be reversed. Uneven scales need normals scaled by the inverse: for (3,
// 0.5, 1) a normal's parts go by (1/3, 2, 1) and are then brought back to unit length.
TEST(MeshTest, MirroringAndStretchingKeepFacesOutwardAndNormalsPerpendicular) {
  const auto sphere = meshes::MakeSphere(1, 2, Color::White());
  struct Case {
    const char* name;
    Matrix4 matrix;
  };
  const Case cases[] = {
      {"mirror x", Matrix4::TRS({}, Quaternion::Identity(), {-1, 1, 1})},
      {"stretch", Matrix4::TRS({1, 2, 3}, Quaternion::AngleAxis(30, {1, 1, 0}), {3, 0.5f, 1})},
      {"mirror and stretch", Matrix4::TRS({}, Quaternion::Identity(), {2, -1, 0.5f})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = Mesh::Combine({{sphere.get(), c.matrix, Color::White()}});
    ExpectSound(*mesh, c.name, true);  // faceted: normals match the (possibly re-wound) faces
    // The sphere is built around the origin, so the point the matrix sends the origin to is the
    // middle of the result.
    ExpectOutward(*mesh, c.matrix.MultiplyPoint({}), c.name);
    // The same matrix goes through TransformBy as well, so both ways of transforming a mesh have
    // to handle winding and normals.
    Mesh copy;
    copy.Append(*sphere);
    copy.TransformBy(c.matrix);
    ExpectSound(copy, c.name, true);
  }
}

TEST(MeshTest, MakeFacetedKeepsTheSurfaceAndGivesFaceNormals) {
  auto dune = meshes::MakeDune({});
  const int triangles = dune->TriangleCount();
  dune->MakeFaceted();
  EXPECT_EQ(dune->TriangleCount(), triangles);
  // Three vertices per triangle, since a corner shared by two faces could not hold both of their
  // normals.
  EXPECT_EQ(dune->VertexCount(), triangles * 3);
  ExpectSound(*dune, "faceted dune", true);
}

TEST(MeshTest, DuneFollowsItsHeightFunction) {
  meshes::DuneShape shape;
  // Width and length are full sizes around the origin: 6 and 10 put the rim at x = 3 and z = 5,
  // which is why 3.01 and -5.01 below already give height 0.
  shape.Width = 6;
  shape.Length = 10;
  shape.Height = 1.5f;
  EXPECT_FLOAT_EQ(meshes::DuneHeight(shape, 0, 0), 1.5f);
  EXPECT_FLOAT_EQ(meshes::DuneHeight(shape, 3.01f, 0), 0);
  EXPECT_FLOAT_EQ(meshes::DuneHeight(shape, 0, -5.01f), 0);
  EXPECT_NEAR(meshes::DuneHeight(shape, 2.99f, 0), 0, 1e-3f) << "the rim meets the ground smoothly";
  EXPECT_GT(meshes::DuneHeight(shape, 1, 1), meshes::DuneHeight(shape, 2, 2));
  const auto mesh = meshes::MakeDune(shape);
  float highest = -1;
  for (const Vector3& p : mesh->Positions) {
    const float h = meshes::DuneHeight(shape, p.x, p.z);
    // Flat triangles can only approximate the curve. The vertices may dip up to 0.1 below the
    // height function but not rise above it, or things standing at the computed height would sink
    // into the drawn sand.
    EXPECT_LE(p.y, h + 1e-4f) << "the drawn surface never rises above the physical one";
    EXPECT_GE(p.y, h - 0.1f);
    highest = std::max(highest, p.y);
  }
  // The loop alone would accept a mesh with no vertex near the top; this asks for one close to the
  // peak of 1.5.
  EXPECT_GT(highest, 1.4f);
}

// --- Renderers and bones -------------------------------------------------------------------------

TEST(CameraViewTest, TheCamerasRightIsTheScreensRightAndUpIsUp) {
  Scene scene;
  GameObject& eye = scene.CreateObject("eye");
  Camera& camera = eye.AddComponent<Camera>();
  // On a 200 x 400 screen the middle is (100, 200), the numbers the checks below compare with.
  // Screen y grows upwards here.
  const auto screen = [&](Vector3 p) { return camera.WorldToScreenPoint(p, 200, 400); };
  EXPECT_GT(screen({1, 0, 10}).x, 100) << "+x (Transform::Right) shows right of the middle";
  EXPECT_GT(screen({0, 1, 10}).y, 200);
  EXPECT_FLOAT_EQ(screen({0, 0, 10}).z, 10) << "z is the distance along the view";
  EXPECT_LT(screen({0, 0, -10}).z, 0) << "behind the camera";
  // Turned to look along +x, its right is then -z.
  eye.transform().SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));
  EXPECT_NEAR((eye.transform().Right() - Vector3{0, 0, -1}).Length(), 0, kEpsilon);
  // With the camera looking along +x, this point is 10 ahead and 1 along its right, -z.
  EXPECT_GT(screen({10, 0, -1}).x, 100);
  EXPECT_NEAR(screen({10, 0, 0}).x, 100, 1e-3f);
}

// Follows one mesh point through attaching, turning the bone and losing it. The tip starts at (0,
// 0.5, 0.2) + (0, -0.5, 0) = (0, 0, 0.2).
TEST(MeshRendererTest, BoneBoundRendererFollowsItsBone) {
  Scene scene;
  GameObject& bone = scene.CreateObject("bone");
  bone.transform().SetPosition({0, 1, 0});
  GameObject& part = scene.CreateObject("part");
  part.transform().SetPosition({0, 0.5f, 0.2f});
  auto& renderer = part.AddComponent<MeshRenderer>();
  const Vector3 tip{0, -0.5f, 0};  // a point of the mesh, 0.5 below the part's origin
  // Attaching fixes the part's offset from the bone as it is at this moment, here (0, -0.5, 0.2),
  // so both positions have to be set before it.
  renderer.AttachToBone(bone);
  EXPECT_NEAR((renderer.DrawMatrix().MultiplyPoint(tip) - Vector3{0, 0, 0.2f}).Length(), 0,
              kEpsilon)
      << "attaching keeps the mesh where it was";
  bone.transform().SetRotation(Quaternion::AngleAxis(90, Vector3::Right()));
  // The part hung 0.5 below the bone, 0.2 in front: rotated 90 degrees about x.
  const Vector3 expected =
      Vector3{0, 1, 0} + Quaternion::AngleAxis(90, Vector3::Right()) * Vector3{0, -1, 0.2f};
  EXPECT_NEAR((renderer.DrawMatrix().MultiplyPoint(tip) - expected).Length(), 0, kEpsilon);
  scene.Destroy(bone);
  // A frame runs between destroying and checking, so the test holds whether the bone goes at once
  // or at the end of the frame.
  scene.RunFrame(0.01f);
  EXPECT_NEAR((renderer.DrawMatrix().MultiplyPoint(tip) - Vector3{0, 0, 0.2f}).Length(), 0,
              kEpsilon)
      << "without its bone the renderer falls back to its own transform";
}

/// A scene with a main camera at the origin looking along +z, and helpers to place meshes.
class FramePlanTest : public ::testing::Test {
 protected:
  // FarClip lies well beyond FogEnd, so a box at z = 400 is dropped by the fog and not by the far
  // plane; the culling tests depend on that gap.
  FramePlanTest() {
    GameObject& eye = scene.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    camera = &eye.AddComponent<Camera>();
    camera->FarClip = 1000;
    renderer.SetScreenSize(540, 960);
    renderer.Settings.FogEnd = 300;
    material = std::make_shared<Material>();
  }

  // A null `m` means the fixture's shared material. What is placed stays in the scene until the
  // test ends or destroys it, so later counts in a test include the earlier things. The returned
  // reference lets callers set flags in the same statement.
  MeshRenderer& Place(Vector3 at, std::shared_ptr<Material> m = nullptr,
                      const std::string& name = "thing") {
    GameObject& o = scene.CreateObject(name);
    o.transform().SetPosition(at);
    return o.AddComponent<MeshRenderer>(box, m ? m : material);
  }

  // Runs the render stage alone, not a whole scene frame, so nothing else in the scene is updated
  // between two counts.
  int Frame() {
    renderer.RunStage(scene, 0);
    return renderer.DrawCalls();
  }

  Scene scene;
  // Points at a component on an object of `scene`; the constructor sets it before any test body
  // runs.
  Camera* camera = nullptr;
  NullRenderer renderer;
  std::shared_ptr<Material> material;
  std::shared_ptr<Mesh> box = meshes::MakeBox({1, 1, 1}, Color::White());
};

TEST_F(FramePlanTest, CountsSkyItemsAndOneBatchForAllBlobShadows) {
  EXPECT_EQ(Frame(), 1) << "the sky alone";
  camera->ClearToSky = false;
  EXPECT_EQ(Frame(), 0);
  // The first three of the five boxes cast a shadow. They stand at z = 10 to 14, all in view.
  for (int i = 0; i < 5; ++i) Place({0, 0, 10.0f + i}).CastBlobShadow = i < 3;
  EXPECT_EQ(Frame(), 5 + 1) << "five meshes and one draw for the three blob shadows";
  EXPECT_EQ(renderer.LastPlan().Passes.at(0).Blobs.size(), 3u);
  // A box has 12 triangles and a blob shadow 2, so 60 + 6 = 66; with the sky off nothing else adds
  // to it.
  EXPECT_EQ(renderer.Stats().Triangles, 5 * 12 + 3 * 2);
}

TEST_F(FramePlanTest, SkipsWhatCannotBeSeen) {
  camera->ClearToSky = false;
  Place({0, 0, 10});                                // seen
  Place({0, 0, -10});                               // behind the camera
  Place({0, 0, 400});                               // past the fog's end (300)
  Place({200, 0, 10});                              // far off to the side
  Place({0, 0, 10}).Visible = false;                // hidden
  Place({0, 0, 10}).gameObject().SetActive(false);  // inactive
  MeshRenderer& masked = Place({0, 0, 10});
  masked.gameObject().SetLayer(scene.DefineLayer("Body"));
  // Layer n is bit n of the mask; clearing that one bit leaves the other layers drawn.
  camera->CullingMask &= ~(1u << scene.NameToLayer("Body"));  // a layer the camera does not draw
  EXPECT_EQ(Frame(), 1);
  // The hidden, inactive and masked boxes are not among these three: the count covers only what
  // was tested against the view and the fog.
  EXPECT_EQ(renderer.Stats().ItemsCulled, 3) << "behind, past the fog, off to the side";

  // Same distance as the fogged box that was dropped above, so the material's flag is the only
  // difference between them.
  auto unfogged = std::make_shared<Material>();
  unfogged->Fogged = false;
  Place({0, 0, 400}, unfogged);
  EXPECT_EQ(Frame(), 2) << "fog does not hide a material it does not touch";
  renderer.Settings.FogEnabled = false;
  // With the fog off the first box at z = 400 shows as well: the near box plus the two far ones.
  EXPECT_EQ(Frame(), 3);
}

TEST_F(FramePlanTest, AWideMeshIsCulledByItsBoxWhereTheSphereAroundItReachesTheView) {
  // A stretch of ground 600 wide and 50 long: the sphere around it (radius ~301) reaches the view
  // and the fog from wherever it lies near the camera; its box does not.
  camera->ClearToSky = false;
  const auto slab = meshes::MakeBox({600, 0.2f, 50}, Color::White());
  struct Case {
    const char* where;
    Vector3 at;
    float turn;  // degrees about y
    bool drawn;
  };
  // Along z the slab reaches 25 either way: at -40 it ends at -15, still behind the camera, and at
  // 330 it begins at 305, past the fog's end at 300. Turned by 90 degrees its long side runs along
  // z from -340 to 260, so part of it lies ahead.
  const Case cases[] = {
      {"ahead, under the view", {0, -1, 20}, 0, true},
      {"just behind the camera", {0, -1, -40}, 0, false},
      {"past the fog's end, though its sphere is not", {0, -1, 330}, 0, false},
      {"behind, but turned to run out ahead", {0, -1, -40}, 90, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    GameObject& ground = scene.CreateObject("ground");
    ground.AddComponent<MeshRenderer>(slab, material);
    ground.transform().SetPosition(c.at);
    ground.transform().SetRotation(Quaternion::AngleAxis(c.turn, Vector3::Up()));
    EXPECT_EQ(Frame(), c.drawn ? 1 : 0);
    EXPECT_EQ(renderer.Stats().ItemsCulled, c.drawn ? 0 : 1);
    // Each slab is removed before the next case, as the expected counts assume just one in the
    // scene.
    scene.Destroy(ground);
    scene.RunFrame(0.01f);
  }
}

TEST_F(FramePlanTest, SortsOpaqueByMaterialAndTransparentBackToFront) {
  auto other = std::make_shared<Material>();
  auto glass = std::make_shared<Material>();
  glass->Transparent = true;
  // Placed with the other material in the middle, so keeping the order of placement would split
  // the pair and fail.
  Place({0, 0, 10}, material);
  Place({0, 0, 20}, other);
  Place({0, 0, 30}, material);
  Place({0, 0, 12}, glass, "near glass");
  Place({0, 0, 50}, glass, "far glass");
  Place({0, 0, 30}, glass, "middle glass");
  Frame();
  const CameraPass& pass = renderer.LastPlan().Passes.at(0);
  ASSERT_EQ(pass.Opaque.size(), 3u);
  // Which material comes first is left open: both A A B and B A A pass. Only A B A, which would
  // switch materials twice, makes both comparisons false.
  EXPECT_TRUE(pass.Opaque[0].DrawMaterial == pass.Opaque[1].DrawMaterial ||
              pass.Opaque[1].DrawMaterial == pass.Opaque[2].DrawMaterial)
      << "items of one material come together";
  ASSERT_EQ(pass.Transparent.size(), 3u);
  // Blending mixes with what is already drawn, so the furthest must come first: z = 50, 30, 12.
  // They were placed as 12, 50, 30, so neither that order nor its reverse would pass.
  EXPECT_EQ(pass.Transparent[0].Source->Name(), "far glass");
  EXPECT_EQ(pass.Transparent[1].Source->Name(), "middle glass");
  EXPECT_EQ(pass.Transparent[2].Source->Name(), "near glass");
}

TEST_F(FramePlanTest, RenderTextureCamerasDrawFirstByDepthIntoTheirTexture) {
  GameObject& cardEye = scene.CreateObject("Coach Camera");
  Camera& card = cardEye.AddComponent<Camera>();
  card.TargetTexture = std::make_shared<RenderTexture>(128, 160);
  // Lower depths draw first, so the texture is filled before the screen pass that may show it.
  card.Depth = -1;
  card.ClearToSky = false;
  Place({0, 0, 10});
  EXPECT_EQ(Frame(), 1 + (1 + 1)) << "card: the box; screen: sky and box";
  const FramePlan& plan = renderer.LastPlan();
  ASSERT_EQ(plan.Passes.size(), 2u);
  EXPECT_EQ(plan.Passes[0].Target, card.TargetTexture.get());
  EXPECT_EQ(plan.Passes[0].Width, 128);
  // A null target stands for the screen itself, whose width comes from the renderer's 540.
  EXPECT_EQ(plan.Passes[1].Target, nullptr);
  EXPECT_EQ(plan.Passes[1].Width, 540);
  card.SetEnabled(false);
  // Without the card camera only the screen's sky and box remain, so a disabled camera costs no
  // pass.
  EXPECT_EQ(Frame(), 2);
}

// Three cameras with a period of 3 and phases 0, 1 and 2 share the work: exactly one is due in
// each frame, which keeps the cost per frame even.
TEST_F(FramePlanTest, PicturesThatRefreshEveryFewFramesTakeTurns) {
  std::vector<Camera*> pictures;
  for (int i = 0; i < 3; ++i) {
    Camera& c = scene.CreateObject("Picture Camera").AddComponent<Camera>();
    c.TargetTexture = std::make_shared<RenderTexture>(64, 64);
    c.Depth = -1;
    c.RefreshEvery = 3;
    c.RefreshPhase = i;
    // Pointers are kept while more objects are created, so the test counts on components staying
    // where they are in memory.
    pictures.push_back(&c);
  }
  std::vector<int> filmed(3, 0);
  for (int frame = 0; frame < 9; ++frame) {
    Frame();
    const FramePlan& plan = renderer.LastPlan();
    ASSERT_EQ(plan.Passes.size(), 2u) << "one picture and the screen every frame";
    EXPECT_EQ(plan.Passes[1].Target, nullptr);
    // Depth -1 puts the picture in pass 0, ahead of the screen. Comparing its target with each
    // camera's texture tells whose turn it was.
    for (int i = 0; i < 3; ++i)
      filmed[i] += plan.Passes[0].Target == pictures[i]->TargetTexture.get() ? 1 : 0;
  }
  EXPECT_EQ(filmed, (std::vector<int>{3, 3, 3})) << "each picture once in three frames";
  for (Camera* c : pictures) c->RefreshEvery = 1;
  Frame();
  // A period of 1 makes the phase irrelevant: three pictures and the screen.
  EXPECT_EQ(renderer.LastPlan().Passes.size(), 4u) << "every frame again";
}

TEST_F(FramePlanTest, BlobShadowFadesWithHeightAndSitsOnTheGround) {
  camera->ClearToSky = false;
  renderer.Settings.BlobFadeHeight = 10;
  // The ground steps up from 0 to 1 beyond z = 15, so the two visible shadows lie at different
  // heights.
  renderer.Settings.GroundHeightAt = [](float, float z) { return z > 15 ? 1.0f : 0.0f; };
  MeshRenderer& low = Place({0, 0.5f, 10});
  low.CastBlobShadow = true;
  MeshRenderer& high = Place({0, 6.0f, 20});  // 5 above the ground there
  high.CastBlobShadow = true;
  MeshRenderer& gone = Place({0, 30, 12});  // higher than the fade height
  gone.CastBlobShadow = true;
  Frame();
  // Two of three casters are left, as 30 above the ground is past the fade height of 10. The
  // checks below index the blobs in the order their casters were placed.
  const auto& blobs = renderer.LastPlan().Passes.at(0).Blobs;
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_FLOAT_EQ(blobs[0].Center.y, 0);
  EXPECT_FLOAT_EQ(blobs[1].Center.y, 1) << "on the ground the height function gives";
  // Opacity falls in a straight line with height above the ground: 1 - 0.5 / 10 = 0.95 here and 1
  // - (6 - 1) / 10 = 0.5 for the other. Measured from y = 0 instead, the second would come to 0.4.
  EXPECT_NEAR(blobs[0].Opacity, renderer.Settings.BlobShadowOpacity * 0.95f, 1e-4f);
  EXPECT_NEAR(blobs[1].Opacity, renderer.Settings.BlobShadowOpacity * 0.5f, 1e-4f);
  EXPECT_GT(blobs[1].Radius, blobs[0].Radius) << "a higher object's shadow spreads";
}

/// Appends a quad command to `list`.
void AddQuad(UIDrawList& list, const Texture* image, bool clipped = false, UIRect clip = {}) {
  // Indices are absolute within the list's shared vertices, so each quad has to start from the
  // count before its own four are added: 0, 4, 8 and so on.
  const auto base = static_cast<std::uint32_t>(list.Vertices.size());
  // The four corners lie on one line. The tests using this count draw calls and never look at the
  // shape.
  for (int k = 0; k < 4; ++k)
    list.Vertices.push_back({{static_cast<float>(k), 0}, {}, Color::White()});
  UIDrawCommand c;
  c.Image = image;
  // Read before the insert below, so it points at this quad's first index: 0 for the first quad, 6
  // for the second.
  c.FirstIndex = static_cast<std::uint32_t>(list.Indices.size());
  c.IndexCount = 6;
  c.Clipped = clipped;
  c.Clip = clip;
  list.Indices.insert(list.Indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  list.Commands.push_back(c);
}

TEST_F(FramePlanTest, MergesNeighbouringUICommandsWithTheSameState) {
  camera->ClearToSky = false;
  UIDrawList ui;
  // Set once by address: the commands added and changed below are picked up by the next Frame
  // without setting the list again. The list must outlive those frames.
  renderer.SetUIDrawList(&ui);
  Texture atlas(8, 8), icon(4, 4);
  AddQuad(ui, nullptr);
  AddQuad(ui, nullptr);  // merges
  AddQuad(ui, &atlas);
  AddQuad(ui, &atlas);                        // merges
  AddQuad(ui, &atlas, true, {0, 0, 50, 50});  // clipped: a new batch
  AddQuad(ui, &atlas, true, {0, 0, 50, 50});  // same clip: merges
  AddQuad(ui, &icon);
  // Four batches from seven quads: no image, atlas, clipped atlas and icon. Merging needs the same
  // image and the same clip in neighbouring commands.
  EXPECT_EQ(Frame(), 4);
  UIDrawCommand blur;
  blur.Kind = UIDrawCommand::EKind::BACKDROP_BLUR;
  blur.BlurFactor = 0.5f;
  ui.Commands.push_back(blur);
  AddQuad(ui, &icon);  // after the blur: cannot join the quads before it
  // The four earlier batches, the blur's own draws and one more for the icon quad behind it, even
  // though it shares its image with the quad in front.
  EXPECT_EQ(Frame(), 4 + FramePlan::BlurDrawCalls + 1);
  // The seven quads are commands 0 to 6, which makes the blur number 7.
  ui.Commands[7].BlurFactor = 0;
  EXPECT_EQ(Frame(), 4) << "a blur of 0 draws nothing, so the quads either side of it merge";
}

TEST_F(FramePlanTest, SkipsMalformedUICommandsWithOneWarning) {
  camera->ClearToSky = false;
  UIDrawList ui;
  renderer.SetUIDrawList(&ui);
  AddQuad(ui, nullptr);
  AddQuad(ui, nullptr);
  // Two quads give 12 indices, so a start at 100 is out of range. The first command is sound and
  // is still drawn.
  ui.Commands[1].FirstIndex = 100;  // beyond the index list
  LogCapture log;
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(log.Lines().size(), 1u) << "logged once, not every frame";
  // Restores the second quad's proper start, so the bad vertex index below is the only fault left.
  ui.Commands[1].FirstIndex = 6;
  // Two quads have 8 vertices. Only the first quad's index is bad, yet the second is dropped too,
  // unlike a bad range, which costs just its own command.
  ui.Indices[3] = 99;  // an index beyond the vertices
  EXPECT_EQ(Frame(), 0) << "a list naming vertices it does not have is not drawn at all";
}

TEST(ScreenCaptureTest, HeadlessCaptureFailsWithAnError) {
  NullRenderer renderer;
  Picture picture;
  LogCapture log;
  EXPECT_FALSE(ScreenCapture::Read(renderer, 0, 0, 10, 10, picture));
  // A failed read leaves the picture empty, so callers can tell from the size as well as from the
  // result.
  EXPECT_EQ(picture.Width, 0);
  EXPECT_TRUE(log.ContainsFragment("no pixels to read"));
  // A width of 0 is refused as well.
  EXPECT_FALSE(ScreenCapture::Read(renderer, 0, 0, 0, 10, picture));
}

// --- Footballer and segments ---------------------------------------------------------------------

class FootballerTest : public ::testing::Test {
 protected:
  Scene scene;
  // The two bodies differ only in their hair, so a difference between their head meshes can come
  // from nothing else.
  const std::vector<FootballerVariant> bodies = {
      {"body-a", Color::White(), Color::Black(), Color::Red(), "short"},
      {"body-b", Color::White(), Color::Black(), Color::Red(), "mohawk"}};
  // The last two kits differ in pattern alone, all colours being equal; the test of shared parts
  // compares exactly these two.
  const std::vector<FootballerVariant> kits = {
      {"kit-a", Color::Red(), Color::White(), Color::Red(), "stripes"},
      {"kit-b", Color::Green(), Color::White(), Color::Red(), "hoops"},
      {"kit-c", Color::Green(), Color::White(), Color::Red(), "tracksuit"}};
};

TEST_F(FootballerTest, VariantsAreDirectChildrenOnTheirLayersAndStartActive) {
  GameObject& player = BuildFootballer(scene, {}, bodies, kits);
  // Asked after building, because nothing else in this test defines the layers; BuildFootballer
  // has to do it.
  const int body = scene.NameToLayer("Body"), clothing = scene.NameToLayer("Clothing");
  ASSERT_GE(body, 0);
  ASSERT_GE(clothing, 0);
  int bodyChildren = 0, clothingChildren = 0;
  for (Transform* child : player.transform().Children()) {
    const GameObject& o = child->gameObject();
    EXPECT_TRUE(o.ActiveSelf()) << o.Name();
    // The comparison adds 1 for a match and 0 otherwise. Other children, such as pivots on layer
    // 0, count for neither.
    bodyChildren += o.Layer() == body;
    clothingChildren += o.Layer() == clothing;
  }
  EXPECT_EQ(bodyChildren, 2);
  EXPECT_EQ(clothingChildren, 3);
  for (const auto& v : bodies)
    EXPECT_EQ(player.transform().Find(v.Name)->gameObject().Layer(), body);
  for (const auto& v : kits)
    EXPECT_EQ(player.transform().Find(v.Name)->gameObject().Layer(), clothing);
  for (const char* pivot : {"Torso", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg"}) {
    Transform* t = FindFootballerPivot(player, pivot);
    // Stops the test if a pivot is missing, so the two lookups after the loop can be dereferenced
    // without a check.
    ASSERT_NE(t, nullptr) << pivot;
    EXPECT_EQ(t->gameObject().Layer(), 0) << pivot << " is a pivot, not a variant part";
  }
  EXPECT_LT(FindFootballerPivot(player, "LeftLeg")->Position().x, 0)
      << "facing +z, his right is +x";
  EXPECT_GT(FindFootballerPivot(player, "RightArm")->Position().x, 0);
}

TEST_F(FootballerTest, EveryVariantPartFollowsItsPivot) {
  GameObject& player = BuildFootballer(scene, {}, bodies, kits);
  // Moved after building, so the bindings between parts and pivots must carry the whole player
  // along as well as single limbs.
  player.transform().SetPosition({5, 0, 20});
  Transform& leftLeg = *FindFootballerPivot(player, "LeftLeg");
  std::vector<MeshRenderer*> renderers;
  // Parts sit two levels down, player, variant, part; a grandchild without a renderer is passed
  // over.
  for (Transform* child : player.transform().Children())
    for (Transform* part : child->Children())
      if (auto* r = part->gameObject().GetComponent<MeshRenderer>()) renderers.push_back(r);
  // Five parts for each of two bodies and three kits, 25 in all.
  ASSERT_EQ(renderers.size(), 2u * 5 + 3u * 5);
  std::vector<Matrix4> before;
  // Taken after the move and before the kick, so the only difference measured is the leg's turn.
  for (MeshRenderer* r : renderers) before.push_back(r->DrawMatrix());
  leftLeg.SetLocalRotation(Quaternion::AngleAxis(-40, Vector3::Right()));  // a kick
  int moved = 0;
  for (std::size_t i = 0; i < renderers.size(); ++i) {
    const bool onLeftLeg = renderers[i]->Bone.Get() == &leftLeg.gameObject();
    // The point lies half a unit below the part's origin because a point on the pivot itself would
    // stay put when the pivot turns.
    const bool changed = (renderers[i]->DrawMatrix().MultiplyPoint({0, -0.5f, 0}) -
                          before[i].MultiplyPoint({0, -0.5f, 0}))
                             .Length() > 1e-3f;
    // Checks both ways: parts on the left leg must move, and the others must not.
    EXPECT_EQ(changed, onLeftLeg) << renderers[i]->gameObject().Name();
    moved += changed;
  }
  EXPECT_EQ(moved, 5) << "the left leg of both bodies and all three kits";
}

TEST_F(FootballerTest, DrawsOnlyTheActiveVariantsInTenCalls) {
  GameObject& player = BuildFootballer(scene, {}, bodies, kits);
  GameObject& eye = scene.CreateObject("Main Camera");
  eye.SetTag("MainCamera");
  eye.transform().SetPosition({0, 1, -4});
  eye.AddComponent<Camera>().ClearToSky = false;
  // Leaves body-a and kit-b active. Turning off a variant's own object must silence the parts
  // beneath it.
  player.transform().Find("body-b")->gameObject().SetActive(false);
  player.transform().Find("kit-a")->gameObject().SetActive(false);
  player.transform().Find("kit-c")->gameObject().SetActive(false);
  NullRenderer renderer;
  renderer.RunStage(scene, 0);
  // Ten calls for the parts of one body and one kit, and an eleventh for the shadow.
  EXPECT_EQ(renderer.DrawCalls(), 5 + 5 + 1) << "five body parts, five kit parts, the blob shadow";
}

TEST_F(FootballerTest, UnknownPatternsWarnAndFallBack) {
  LogCapture log;
  // Both patterns are unknown in a single build, so the first warning must not stop the second
  // part from being made.
  BuildFootballer(scene, {}, {{"b", Color::White(), Color::Black(), Color::Red(), "afro-pony"}},
                  {{"k", Color::Red(), Color::White(), Color::Red(), "polka"}});
  EXPECT_TRUE(log.ContainsFragment("\"afro-pony\" is unknown"));
  EXPECT_TRUE(log.ContainsFragment("\"polka\" is unknown"));
}

/// Each part's mesh by "variant/part".
std::map<std::string, const Mesh*> PartMeshes(GameObject& footballer) {
  // Raw pointers, compared to see whether two parts use the very same mesh. They stay valid only
  // while the renderers or the shared parts keep those meshes alive.
  std::map<std::string, const Mesh*> out;
  for (Transform* variant : footballer.transform().Children())
    for (Transform* part : variant->Children())
      if (auto* r = part->gameObject().GetComponent<MeshRenderer>())
        out[variant->gameObject().Name() + "/" + part->gameObject().Name()] = r->SharedMesh.get();
  return out;
}

TEST_F(FootballerTest, SharedPartsAreKeyedByWhatMakesThemNotByName) {
  FootballerParts parts;
  const auto player = PartMeshes(BuildFootballer(scene, {.Name = "Player"}, bodies, kits, &parts));
  // The count is taken between the two builds, so anything the second one adds to the shared parts
  // shows up.
  const std::size_t made = parts.Count();
  const auto card = PartMeshes(BuildFootballer(scene, {.Name = "Card"}, bodies, kits, &parts));
  // Comparing the maps compares pointers, so equal but separately built meshes would fail.
  EXPECT_EQ(card, player) << "the same looks draw the same meshes";
  EXPECT_EQ(parts.Count(), made) << "nothing new was made for the second";
  EXPECT_EQ(player.at("body-a/LeftLegMesh"), player.at("body-a/RightLegMesh"));
  EXPECT_NE(player.at("body-a/LeftArmMesh"), player.at("body-a/RightArmMesh"))
      << "the arms hang to opposite sides";
  EXPECT_NE(player.at("body-a/HeadMesh"), player.at("body-b/HeadMesh")) << "other hair";
  EXPECT_NE(player.at("kit-b/TorsoMesh"), player.at("kit-c/TorsoMesh")) << "other pattern";

  // Coaches' variants all have the same names; only equal looks may share.
  const FootballerVariant body{"body", Color::White(), Color::Black(), Color::Red(), "short"};
  const FootballerVariant kit{"kit", Color::Red(), Color::White(), Color::Red(), "plain"};
  FootballerVariant otherKit = kit;
  // Only this one colour changes, so the head must still be shared while the torso and leg meshes
  // that use it must not.
  otherKit.Tertiary = Color::FromHex(0x2040C0);  // shorts and socks only
  const auto first = PartMeshes(BuildFootballer(scene, {.Name = "A"}, {body}, {kit}, &parts));
  const auto second = PartMeshes(BuildFootballer(scene, {.Name = "B"}, {body}, {otherKit}, &parts));
  const auto taller =
      PartMeshes(BuildFootballer(scene, {.Name = "C", .Height = 1.9f}, {body}, {kit}, &parts));
  const auto booted = PartMeshes(
      BuildFootballer(scene, {.Name = "D", .BootColor = Color::Red()}, {body}, {kit}, &parts));
  EXPECT_EQ(second.at("body/HeadMesh"), first.at("body/HeadMesh"));
  EXPECT_NE(second.at("kit/TorsoMesh"), first.at("kit/TorsoMesh")) << "the shorts differ";
  EXPECT_NE(second.at("kit/LeftLegMesh"), first.at("kit/LeftLegMesh")) << "the socks differ";
  // Height shapes each part, so not one mesh may be shared with the shorter player.
  for (const auto& [name, mesh] : taller) EXPECT_NE(mesh, first.at(name)) << name;
  EXPECT_NE(booted.at("kit/LeftLegMesh"), first.at("kit/LeftLegMesh")) << "other boots";

  // A shared mesh is the same as one built alone.
  Scene alone;
  // Built without shared parts, so these meshes cannot come from an earlier build. Comparing
  // contents shows that later builds did not alter a mesh others were using.
  const auto own = PartMeshes(BuildFootballer(alone, {.Name = "B"}, {body}, {otherKit}));
  for (const auto& [name, mesh] : own) {
    EXPECT_EQ(mesh->Positions, second.at(name)->Positions) << name;
    EXPECT_EQ(mesh->Colors, second.at(name)->Colors) << name;
  }
}

// Follows two balls whose meshes are put off: each starts empty and is filled in place, so a
// renderer can hold its mesh from the start.
TEST(MeshesOnFirstUseTest, AWaitingMeshIsMadeOnceInTheFrameAWatchedRendererFirstShowsIt) {
  Scene scene;
  GameObject& eye = scene.CreateObject("Main Camera");
  eye.SetTag("MainCamera");
  eye.transform().SetPosition({0, 0, -2});
  eye.AddComponent<Camera>().ClearToSky = false;
  NullRenderer renderer;
  // With the renderer as a stage of the scene, RunFrame also draws, so the test sees whether the
  // mesh was filled before or after drawing in the same frame.
  scene.AddStage(EFrameStage::RENDER, renderer);
  auto& models = scene.CreateObject("Models").AddComponent<meshes::MeshesOnFirstUse>();
  int made[2] = {0, 0};
  const meshes::BallLook red{Color::Red(), Color::White(), Color::White(), "stripes"};
  // The comma counts the call and then returns the ball. The lambdas capture `made` by reference,
  // so it shows when each one really ran.
  const auto worn = models.Add([&] { return ++made[0], meshes::MakeBall(0.2f, {}); });
  const auto other = models.Add([&] { return ++made[1], meshes::MakeBall(0.2f, red); });
  EXPECT_EQ(worn->TriangleCount(), 0);
  MeshRenderer& ball =
      scene.CreateObject("Ball").AddComponent<MeshRenderer>(worn, std::make_shared<Material>());
  // Only watched renderers cause a waiting mesh to be made, so the ball must be listed before the
  // first frame.
  models.Watched.push_back(ball);

  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(renderer.DrawCalls(), 1) << "the worn ball was made before it was drawn";
  EXPECT_EQ(made[0], 1);
  EXPECT_EQ(made[1], 0) << "not shown: not made";
  // Chosen between frames (a button's tap): drawn whole in the same frame.
  ball.SharedMesh = other;
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(renderer.DrawCalls(), 1);
  const auto alone = meshes::MakeBall(0.2f, red);
  // The late mesh must equal one made directly from the same look, in positions, colours and
  // indices.
  EXPECT_EQ(other->Positions, alone->Positions);
  EXPECT_EQ(other->Colors, alone->Colors);
  EXPECT_EQ(other->Indices, alone->Indices);
  EXPECT_EQ(models.Waiting(), 0u);
  // Asking again for a mesh that is already made must do nothing; a second run of its maker would
  // show as 2 below.
  models.Make(worn.get());
  ball.SharedMesh = worn;
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(made[0], 1) << "each is made once";
  EXPECT_EQ(renderer.DrawCalls(), 1);
}

TEST(WorldVisualsTest, SegmentIsChunkedWithNetsOnlyWhereGoalsStand) {
  Scene scene;
  const WorldMaterials materials = MakeWorldMaterials();
  SegmentVisualDef def;
  def.Length = 500;
  def.ChunkLength = 120;  // rounds to 120 (ten pairs of 6 m stripes)
  // The goal stands at z = 130. 130 / 120 is a little over 1, which puts it in chunk 1 when
  // counting from 0, hence the name "Nets 1" below.
  def.Goals.push_back({0, 130, {}});
  def.Dunes.push_back({4, 60, {}});
  GameObject& root = BuildSegmentVisuals(scene, def, materials);
  int grounds = 0, nets = 0;
  for (Transform* child : root.transform().Children()) {
    // rfind with position 0 can match only at the start of the name, so this is a prefix test.
    const std::string& name = child->gameObject().Name();
    grounds += name.rfind("Ground ", 0) == 0;
    nets += name.rfind("Nets ", 0) == 0;
    auto* renderer = child->gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    std::string why;
    EXPECT_TRUE(renderer->SharedMesh->IsValid(&why)) << why;
  }
  // Four chunks reach 480, so a fifth is needed for the last 20.
  EXPECT_EQ(grounds, 5) << "ceil(500 / 120)";
  EXPECT_EQ(nets, 1);
  EXPECT_NE(root.transform().Find("Nets 1"), nullptr) << "the goal at z 130 is in the second chunk";
  // Sampled at the dune's own place, x = 4 and z = 60, and then far off to its side, where the
  // ground is flat.
  EXPECT_GT(SegmentGroundHeight(def, 4, 60), 1.0f);
  EXPECT_FLOAT_EQ(SegmentGroundHeight(def, -10, 60), 0);
}

// --- PNG files -----------------------------------------------------------------------------------

class PngTest : public ::testing::Test {
 protected:
  TempDir dir;  // a folder of its own, also when test runs go side by side
  // Refers to a path held by `dir`, so `dir` has to be declared first; members are set up in order
  // of declaration.
  const std::filesystem::path& folder = dir.Path();
};

/// A picture whose every pixel encodes its own position, so any flip or shift shows.
Picture Gradient(int w, int h) {
  // Red is x * 7 and green is y * 5, which stay distinct up to x = 36 and y = 51, before a byte
  // wraps round. The pictures here are at most 13 wide and 9 high.
  Picture p{w, h, {}, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.Rgb.insert(p.Rgb.end(),
                   {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5), 200});
  return p;
}

// A PNG written by hand (zlib "stored" blocks, no compression), so reading is checked against a
// file this code did not write: 2 x 2, top row red, bottom row blue.
std::vector<unsigned char> HandMadePng() {
  // The CRC-32 that PNG uses, one bit at a time. `0u - (c & 1u)` is all ones when the low bit is
  // set and zero otherwise, so the constant is mixed in only when a 1 is shifted out.
  const auto crc = [](const std::vector<unsigned char>& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  };
  // PNG stores numbers with the highest byte first, so 2 becomes 0, 0, 0, 2.
  const auto be32 = [](std::vector<unsigned char>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
  };
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The length counts the data alone, but the checksum covers the type and the data. That is why
  // both are joined in `body` before the CRC is taken.
  const auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
    be32(png, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    be32(png, crc(body));
  };
  std::vector<unsigned char> header;
  be32(header, 2);
  be32(header, 2);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
  chunk("IHDR", header);
  // Each row is a filter byte and two pixels of three bytes, 7 in all, so the data is 14 bytes
  // long.
  const std::vector<unsigned char> raw = {0, 255, 0, 0,   255, 0, 0,     // filter 0, red, red
                                          0, 0,   0, 255, 0,   0, 255};  // filter 0, blue, blue
  // Adler-32, the checksum that ends a zlib stream: `a` sums the bytes starting from 1 and `b`
  // sums the values of `a`, both modulo 65521. It runs over the raw bytes, not the packed ones.
  std::uint32_t a = 1, b = 0;
  for (unsigned char v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  // A two-byte zlib header, then 1 for a final stored block, then the length and its complement,
  // low byte first: 14 gives 0x0e 0x00 0xf1 0xff. The high bytes are fixed, so the raw data must
  // stay below 256 bytes.
  std::vector<unsigned char> z = {0x78, 0x01,
                                  1,    static_cast<unsigned char>(raw.size()),
                                  0,    static_cast<unsigned char>(~raw.size() & 0xff),
                                  0xff};
  z.insert(z.end(), raw.begin(), raw.end());
  be32(z, (b << 16) | a);
  chunk("IDAT", z);
  chunk("IEND", {});
  return png;
}

TEST_F(PngTest, ReadsFileRowsTopDownIntoPictureRowsBottomUp) {
  const std::filesystem::path path = folder / "hand.png";
  const auto bytes = HandMadePng();
  // The unnamed stream is closed at the end of this statement, so the file is complete before it
  // is read.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  Picture p;
  std::string error;
  ASSERT_TRUE(ReadPng(path, p, &error)) << error;
  ASSERT_EQ(p.Width, 2);
  ASSERT_EQ(p.Height, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(p.Rgb.begin(), p.Rgb.begin() + 3),
            (std::vector<std::uint8_t>{0, 0, 255}))
      << "picture row 0 is the bottom of the image";
  // Byte 6 starts the second row, as a row is 2 pixels of 3 bytes. It is the top of the image,
  // red.
  EXPECT_EQ(std::vector<std::uint8_t>(p.Rgb.begin() + 6, p.Rgb.begin() + 9),
            (std::vector<std::uint8_t>{255, 0, 0}));
}

TEST_F(PngTest, WritesWhatIsReadBackAndOverwritesInPlace) {
  const std::filesystem::path path = folder / "Shared img.png";
  const Picture first = Gradient(13, 7);  // odd sizes: no row padding may creep in
  std::string error;
  ASSERT_TRUE(WritePng(first, path, &error)) << error;
  Picture back;
  ASSERT_TRUE(ReadPng(path, back, &error)) << error;
  EXPECT_EQ(back.Width, 13);
  EXPECT_EQ(back.Height, 7);
  EXPECT_EQ(back.Rgb, first.Rgb);

  // Narrower and taller than the first, and read into the same `back`, so neither the file nor the
  // picture may keep anything of the earlier one.
  const Picture second = Gradient(4, 9);
  ASSERT_TRUE(WritePng(second, path, &error)) << error;
  ASSERT_TRUE(ReadPng(path, back, &error)) << error;
  EXPECT_EQ(back.Rgb, second.Rgb) << "the second share replaces the first";
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(PngTest, RefusesBadPicturesAndUnwritablePathsWithAReason) {
  std::string error;
  Picture wrongSize = Gradient(4, 4);
  // 4 x 4 pixels of 3 bytes need 48 bytes; one fewer must be noticed before any file is created,
  // as the check for a.png below confirms.
  wrongSize.Rgb.pop_back();
  EXPECT_FALSE(WritePng(wrongSize, folder / "a.png", &error));
  EXPECT_NE(error.find("needs 48"), std::string::npos) << error;
  EXPECT_FALSE(WritePng(Picture{}, folder / "b.png", &error));
  EXPECT_NE(error.find("empty"), std::string::npos) << error;
  // The parent folder does not exist, and writing must report that instead of creating it.
  EXPECT_FALSE(WritePng(Gradient(2, 2), folder / "missing" / "c.png", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(folder / "a.png"));

  const std::filesystem::path kept = folder / "kept.png";
  ASSERT_TRUE(WritePng(Gradient(3, 3), kept, &error));
  // A folder of that name blocks the target although its parent is writable, so this failure comes
  // at a different point from the one above and has its own message.
  std::filesystem::create_directory(folder / "dir.png");  // a folder where the file should go
  EXPECT_FALSE(WritePng(Gradient(3, 3), folder / "dir.png", &error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;

  Picture back;
  EXPECT_FALSE(ReadPng(folder / "nothing.png", back, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  // The unnamed stream closes the file before the next line reads it.
  std::ofstream(folder / "junk.png") << "not a png";
  EXPECT_FALSE(ReadPng(folder / "junk.png", back, &error));
}

}  // namespace
