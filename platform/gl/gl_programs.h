// The GL renderer's shader programs (GLSL ES 3.00, so WebGL 2 runs them as they are) and the
// uniform locations each pass sets. Private to platform/gl/; asked for by GlRenderer::Create with
// the window's context current (and again when a lost context is back), read before the first
// frame they draw; a mesh variant the game's scenes do not draw is compiled when first drawn.
#pragma once

#include <GLES3/gl3.h>

#include <vector>

namespace gl {

/// What a mesh's material asks of its program: each combination is a program of its own, so a
/// pixel runs only what its material uses (a software renderer pays for both sides of a branch).
enum EMeshVariant : unsigned {
  MESH_TEXTURED = 1,   // the material's texture multiplied in
  MESH_LIT = 2,        // the sun and the sky's ambient light
  MESH_FOGGED = 4,     // distance fog (the material's and the pass's switch both on)
  MESH_TWO_SIDED = 8,  // lit on both sides, a back face as if its normal were turned (lit only)
};
constexpr unsigned MeshVariantCount = 16;
/// The variants compiled at start, a bit per variant: what the game's scenes draw (every fogged
/// one, and plain meshes outside the fog). Each of the others costs a software driver as much to
/// compile as a fogged one and is never drawn in a session, so it waits for a draw that needs it.
constexpr unsigned StartMeshVariants =
    1u << 0 | 1u << MESH_FOGGED | 1u << (MESH_FOGGED | MESH_TEXTURED) |
    1u << (MESH_FOGGED | MESH_LIT) | 1u << (MESH_FOGGED | MESH_LIT | MESH_TEXTURED);

/// Meshes of one variant: a plain or vertex-coloured base colour, with what the variant adds. A
/// uniform the variant does not use has location -1 (setting it does nothing).
struct MeshProgram {
  GLuint Id = 0;
  GLint Model = -1, ViewProjection = -1, NormalMatrix = -1, BaseColor = -1, UseVertexColor = -1,
        Texture = -1, TextureScale = -1, ToLight = -1, LightColor = -1, SkyAmbient = -1,
        GroundAmbient = -1, FogColor = -1, FogRange = -1, CameraPosition = -1;
};

/// Interface quads: texture times colour, or texture alpha masking colour; a plain colour is drawn
/// from a white texture.
struct InterfaceProgram {
  GLuint Id = 0;
  GLint Screen = -1, Texture = -1, AlphaOnly = -1;
};

/// The backdrop blur's gaussian along one axis, drawn into a quarter-size target; the last step
/// also lays the opacity and a dimming colour (premultiplied).
struct BlurProgram {
  GLuint Id = 0;
  GLint Target = -1, Source = -1, Step = -1, Alpha = -1, Dim = -1;
};

/// The blurred copy laid over the screen as it is (premultiplied).
struct CompositeProgram {
  GLuint Id = 0;
  GLint Target = -1, Source = -1;
};

/// A program whose compile and link were asked for and whose status is not read yet.
struct PendingProgram {
  GLuint Program = 0, Vertex = 0, Fragment = 0;
  const char* Name = "";
};

struct Programs {
  InterfaceProgram Interface;
  BlurProgram Blur;
  CompositeProgram Composite;

  /// Asks for every program to be compiled and linked and reads nothing back: a driver that builds
  /// them apart from its caller (a browser's GPU process, on threads of its own) does so while the
  /// caller goes on (the browser builds the game's world meanwhile).
  void Start();
  /// Reads what Start asked for: each program's status and its uniforms; false (with the reason
  /// logged) when one did not build. Waits for the driver where it is still building them.
  bool Finish();
  bool Finished() const { return pending.empty() && Interface.Id != 0; }
  /// The program of mesh `variant` (EMeshVariant bits), once Finish has read the programs. One
  /// outside StartMeshVariants is compiled and linked the first time it is asked for, waiting for
  /// the driver; Id 0 (logged once) when it does not build.
  const MeshProgram& Mesh(unsigned variant);
  void Free();

 private:
  MeshProgram mesh[MeshVariantCount];   // indexed by EMeshVariant bits
  unsigned failedMeshVariants = 0;      // a bit per variant that did not build when asked for
  std::vector<PendingProgram> pending;  // in the order Finish takes them
  std::vector<GLuint> shaders;          // deleted once the programs are linked
};

}  // namespace gl
