// Rendering: meshes, materials, the MeshRenderer component that puts them in the scene, the light,
// fog and sky settings, and the abstract Renderer (a frame stage for frame step 7). Content code
// makes meshes and materials; the application owns one Renderer (GL in a window, null headless).
// The frame plan at the bottom is what both renderers share: what to draw, culled and sorted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/texture.h"
#include "platform/ui/draw.h"

class Camera;
class GameObject;

// --- Mesh ----------------------------------------------------------------------------------------

/// Triangles with per-vertex position, normal, colour and uv. Edit the arrays, then call Apply().
/// Faceted (flat-shaded) meshes give each triangle its own three vertices and its face normal.
class Mesh : public Object {
 public:
  Mesh() = default;

  std::vector<Vector3> Positions;  // units, in the mesh's own space
  std::vector<Vector3> Normals;    // unit length, one per position
  std::vector<Color> Colors;       // one per position, or empty for white
  std::vector<Vector2> UVs;        // one per position, or empty for (0, 0)
  std::vector<std::uint32_t>
      Indices;  // three per triangle a, b, c; cross(b - a, c - a) points out of the front

  /// Marks the data changed: recomputes the bounds and makes the renderer upload it again. A mesh
  /// grown by AddTriangle, AddQuad, Append or MakeFaceted since the last Apply() has its arrays
  /// trimmed to their size here (growing leaves up to half of each array unused), unless it is
  /// released after upload, which frees them soon anyway.
  void Apply();
  std::uint32_t Version() const { return version; }

  /// Counts of the arrays, or of the data the renderer released (see ReleaseDataAfterUpload).
  int VertexCount() const {
    return released ? releasedVertices : static_cast<int>(Positions.size());
  }
  int TriangleCount() const {
    return released ? releasedTriangles : static_cast<int>(Indices.size() / 3);
  }
  /// Axis-aligned bounds of the positions as of the last Apply() (zero for an empty mesh).
  Vector3 BoundsMin() const { return boundsMin; }
  Vector3 BoundsMax() const { return boundsMax; }
  Vector3 BoundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
  /// Radius of the sphere around BoundsCenter() that holds every position.
  float BoundsRadius() const { return boundsRadius; }

  /// True when the arrays agree in size and every index names a vertex; else says why in `why`.
  /// A mesh whose data was released is not valid: there is nothing left to read.
  bool IsValid(std::string* why = nullptr) const;

  /// For meshes that are only drawn (a road's ground, clouds): once the GL renderer has copied
  /// the arrays to the GPU it empties them, keeping the bounds and counts, since the GPU copy is
  /// all that is used from then on. Leave it false for a mesh anything reads or edits after it is
  /// drawn (physics shapes, a source for Combine or Append, a picture that is re-coloured), and
  /// for any mesh a renderer may have to upload again. The headless renderer never releases.
  bool ReleaseDataAfterUpload = false;
  /// True once the data went to the GPU and was released; filling the arrays anew and calling
  /// Apply() makes it an ordinary mesh again.
  bool DataReleased() const { return released; }
  /// Empties the arrays and frees their memory, keeping the counts and bounds (the renderer's
  /// step after uploading a mesh marked ReleaseDataAfterUpload).
  void ReleaseData();
  /// How a render-only mesh is made again once its arrays were released, for a renderer that lost
  /// its GPU copy (a browser's WebGL context taken away and given back): fills the arrays anew and
  /// calls Apply(). Set by whoever made the mesh, from what it was made from (a road segment's
  /// look, not its arrays); a released mesh without one is not drawn again.
  std::function<void(Mesh&)> Remake;
  /// Fills a released mesh again through Remake; true when the mesh holds its data now.
  bool RemakeReleasedData();

  /// Appends one triangle with its own vertices and its face normal (a faceted look).
  void AddTriangle(Vector3 a, Vector3 b, Vector3 c, Color color, Vector2 uvA = {}, Vector2 uvB = {},
                   Vector2 uvC = {});
  /// Appends a quad a-b-c-d (wound like a triangle: cross(b - a, d - a) points out) as two faceted
  /// triangles.
  void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color);
  /// Smooth normals: each vertex gets the area-weighted mean of its triangles' normals.
  void RecalculateNormals();
  /// Gives every triangle its own vertices and face normal, keeping colours and uvs.
  void MakeFaceted();
  /// Sets every vertex colour to `color`.
  void SetColor(Color color);
  /// Moves the mesh in its own space: positions by `matrix`, normals by its inverse transpose.
  void TransformBy(const Matrix4& matrix);

  /// One source mesh placed by a matrix, its vertex colours multiplied by Tint, for Combine.
  struct Part {
    const Mesh* Source = nullptr;
    Matrix4 Transform;
    Color Tint = Color::White();
  };
  /// Merges the parts into one mesh (one draw call instead of many); for static geometry that
  /// shares a material. Null or invalid parts are skipped with a warning.
  static std::shared_ptr<Mesh> Combine(const std::vector<Part>& parts);
  /// Appends `source` transformed by `matrix` to this mesh (Apply() afterwards).
  void Append(const Mesh& source, const Matrix4& matrix = Matrix4::Identity(),
              Color tint = Color::White());

  /// Renderer-owned slot for its GPU buffers; 0 until uploaded.
  mutable std::uint32_t BackendId = 0;
  mutable std::uint32_t BackendVersion = 0;

 private:
  /// Makes room for `vertices` in every vertex array and `indices` indices, growing each the way
  /// push_back does so that a mesh built from many appends is copied a few times, not each time.
  void Grow(std::size_t vertices, std::size_t indices);

  std::uint32_t version = 1;
  bool grown = false;     // arrays grown since the last Apply(), which trims them
  bool released = false;  // the arrays went to the GPU and were freed
  int releasedVertices = 0, releasedTriangles = 0;
  Vector3 boundsMin, boundsMax;
  float boundsRadius = 0;
};

// --- Material ------------------------------------------------------------------------------------

/// How a mesh's surface looks. Shared by many renderers through shared_ptr; change it in place.
class Material {
 public:
  std::string Name;
  Color BaseColor = Color::White();  // multiplies vertex colour and texture; alpha for Transparent
  bool UseVertexColor = true;        // false: vertex colours are ignored (taken as white)
  std::shared_ptr<Texture> MainTexture;  // optional; multiplied in, sampled with UVs x TextureScale
  Vector2 TextureScale{1, 1};
  bool Lit = true;  // false: BaseColor x vertex colour x texture as they are, no sun
  bool Transparent =
      false;  // alpha blended, drawn after opaque geometry, back to front, no depth write
  bool DoubleSided = false;  // false: back faces are culled
  bool Fogged = true;        // false: distance fog does not touch it (sky decoration)
};

// --- MeshRenderer --------------------------------------------------------------------------------

/// Draws a mesh with a material at its object's transform. A plain component: it has no steps,
/// the renderer finds every one on an active object each frame.
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
      : SharedMesh(std::move(mesh)), SharedMaterial(std::move(material)) {}

  std::shared_ptr<Mesh> SharedMesh;          // null: nothing drawn (a blob shadow may still be)
  std::shared_ptr<Material> SharedMaterial;  // null: drawn with a plain white lit material
  bool Visible = true;
  /// A soft dark disc on the ground under the object (under Bone's origin when set).
  bool CastBlobShadow = false;
  float BlobRadius = 0.5f;  // units, when the object touches the ground
  /// Rigid skinning: when set, the mesh is drawn at Bone's world matrix times BindOffset instead
  /// of at this object's transform. A part built for the rest pose keeps its rest pose relative to
  /// a limb pivot this way, while its own object stays where variant switching expects it.
  Handle<GameObject> Bone;
  Matrix4 BindOffset;

  /// The matrix the mesh is drawn with this frame.
  Matrix4 DrawMatrix() const;
  /// Sets Bone and a BindOffset that keeps the mesh exactly where it is now.
  void AttachToBone(GameObject& bone);

  ERenderRole RenderRole() const override { return ERenderRole::MESH_RENDERER; }
};

// --- Light, fog and sky --------------------------------------------------------------------------

/// The one sun, with hemisphere ambient: surfaces facing up get SkyAmbient, facing down
/// GroundAmbient.
struct DirectionalLight {
  Vector3 Direction{0.45f, -0.85f, 0.22f};  // the way the light travels (any length but zero)
  Color LightColor{1.0f, 0.96f, 0.88f};
  float Intensity = 0.42f;
  // Sky ambient plus the sun come to about 1 on a surface facing up, so authored colours show as
  // authored on the ground; sides in shade keep about 60 % and undersides fall to GroundAmbient.
  Color SkyAmbient{0.64f, 0.67f, 0.72f};
  Color GroundAmbient{0.52f, 0.50f, 0.47f};
};

struct RenderSettings {
  DirectionalLight Sun;
  bool FogEnabled = true;
  Color FogColor{0.80f, 0.90f, 0.98f};
  float FogStart = 120;  // units from the camera where fog begins
  float FogEnd = 480;    // units where fog is complete; objects wholly beyond it are not drawn
  Color SkyTopColor{0.23f, 0.56f, 0.95f};
  Color SkyHorizonColor{0.80f, 0.90f, 0.98f};
  float BlobShadowOpacity = 0.38f;  // darkness of a blob at ground contact, 0..1
  float BlobFadeHeight = 8;         // units above ground at which a blob has faded out
  /// Ground height (units) under a world x, z, for blob shadows; null: the plane y = 0.
  std::function<float(float x, float z)> GroundHeightAt;
};

// --- Frame plan ----------------------------------------------------------------------------------

/// One mesh to draw, with the matrix and material resolved.
struct DrawItem {
  const MeshRenderer* Source = nullptr;
  const Mesh* DrawMesh = nullptr;
  const Material* DrawMaterial = nullptr;
  Matrix4 Model;
  float ViewDepth = 0;  // units along the view direction, for back-to-front sorting
};

struct BlobShadowItem {
  Vector3 Center;  // on the ground, units
  float Radius = 0;
  float Opacity = 0;  // 0..1
};

/// Everything one camera draws: opaque items sorted by material then mesh, transparent ones back
/// to front, and the blob shadows (one draw call for all of them).
struct CameraPass {
  const Camera* View = nullptr;
  const RenderTexture* Target = nullptr;  // null: the screen
  int Width = 0, Height = 0;              // pixels of the target
  Matrix4 ViewMatrix, ProjectionMatrix;
  bool Sky = false;
  std::vector<DrawItem> Opaque;
  std::vector<DrawItem> Transparent;
  std::vector<BlobShadowItem> Blobs;
  int Culled = 0;
};

/// Consecutive UI commands with the same state merged into one draw.
struct UIBatch {
  UIDrawCommand::EKind Kind = UIDrawCommand::EKind::QUADS;
  const Texture* Image = nullptr;
  bool AlphaOnlyTexture = false;
  bool Clipped = false;
  UIRect Clip;
  std::uint32_t FirstIndex = 0, IndexCount = 0;
  float BlurFactor = 0;
};

struct FramePlan {
  std::vector<CameraPass> Passes;  // in camera depth order
  std::vector<UIBatch> UI;
  bool ScreenCleared = false;  // some pass draws to the screen (else the renderer clears it)
  std::uint64_t Frame = 0;     // frames planned, for cameras that refresh every few frames

  /// Draw calls the plan takes: a sky and a blob batch per pass when present, one per item, one per
  /// UI batch and BlurDrawCalls per backdrop blur.
  int DrawCallCount() const;
  int TriangleCount() const;
  static constexpr int BlurDrawCalls = 3;  // horizontal, vertical, composite

  // Scratch lists PlanFrame reuses between frames (capacity only, no state).
  std::vector<const Camera*> ScratchCameras;
  std::vector<const MeshRenderer*> ScratchRenderers;
  std::vector<Matrix4> ScratchMatrices;  // each renderer's draw matrix, once a frame
  bool ReportedBadUICommand = false;     // a malformed UI command is logged once per plan
};

/// Fills `plan` for one frame: every enabled camera in depth order (render-texture cameras into
/// their texture, the others to the screen), culled against its view and the fog's end.
/// `plan` keeps its capacity between frames, so a steady frame does not allocate.
void PlanFrame(const Scene& scene, const RenderSettings& settings, int screenWidth,
               int screenHeight, const UIDrawList* ui, FramePlan& plan);

// --- Renderer ------------------------------------------------------------------------------------

struct RenderStats {
  int DrawCalls = 0;
  int Triangles = 0;
  int Passes = 0;
  int ItemsDrawn = 0;
  int ItemsCulled = 0;
};

/// Draws the scene in frame step 7. Register with scene.AddStage(EFrameStage::RENDER, renderer).
class Renderer : public FrameStage {
 public:
  static constexpr const char* MissingServiceHint =
      "register the application's renderer on the scene (app/application.cpp does; headless runs "
      "have none)";
  RenderSettings Settings;

  /// Draw calls of the last frame (the busiest frame should stay at or under 100).
  int DrawCalls() const { return stats.DrawCalls; }
  const RenderStats& Stats() const { return stats; }
  /// Reads screen pixels of the frame just drawn (call before the buffers are swapped, e.g. from an
  /// end-of-frame wait) as 24-bit RGB rows from the bottom up. Pixels outside the screen read
  /// black. False when nothing can be read (no GPU, nothing drawn, empty rectangle).
  virtual bool ReadPixels(int x, int y, int width, int height,
                          std::vector<std::uint8_t>& rgbOut) = 0;
  /// The interface drawn over the 3D scene each frame; owned by the UI toolkit, may be null.
  void SetUIDrawList(const UIDrawList* list) { uiDrawList = list; }
  /// The screen's size in pixels; the window keeps it current.
  void SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
  }
  int ScreenWidth() const { return screenWidth; }
  int ScreenHeight() const { return screenHeight; }

  /// Raised after the renderer lost its GPU copies and made them again (a browser's WebGL context
  /// taken away and given back). Meshes, textures and the interface's atlas come back by
  /// themselves as they are next drawn; what a camera drew into a render texture once is gone, and
  /// whoever drew it draws it again.
  Event GpuRestored;

 protected:
  const UIDrawList* uiDrawList = nullptr;
  int screenWidth = 1080, screenHeight = 1920;
  RenderStats stats;
};
