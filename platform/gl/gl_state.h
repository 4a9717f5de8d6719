// The GL renderer's working state, shared by its passes (camera pass, interface, backdrop blur):
// the programs, the GPU copies of meshes and textures, the stream buffers and the blur targets.
// Private to platform/gl/; GlRenderer owns one and hands it to each pass in frame step 7.
#pragma once

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gl/gl_programs.h"
#include "platform/gl/gl_renderer.h"

namespace gl {

/// One attribute of an interleaved vertex, at the next location (0, 1, ...).
struct VertexAttribute {
  GLint Components = 0;    // 1..4
  GLenum Type = GL_FLOAT;  // GL_FLOAT, or GL_UNSIGNED_BYTE or GL_INT_2_10_10_10_REV (normalised)
  std::size_t Offset = 0;  // bytes into the vertex
};

/// A vertex array with its own vertex buffer and, when indexed, its index buffer.
struct VertexArray {
  GLuint Vao = 0, Vbo = 0, Ibo = 0;
  void Free();
};

/// Makes a vertex array reading `attributes` from interleaved vertices of `stride` bytes. With no
/// attributes it has no buffers (for shaders that make their vertices from gl_VertexID).
VertexArray MakeVertexArray(std::initializer_list<VertexAttribute> attributes, GLsizei stride,
                            bool indexed);

/// A mesh's vertex as the mesh program reads it, interleaved: the position (3 floats), the normal
/// packed 10:10:10:2 (signed, normalised), the colour as 4 bytes and, only in meshes that have
/// them, the texture coordinates (2 floats): 20 bytes, or 28 with coordinates. A mesh without
/// coordinates reads the attribute's constant (0, 0), as the arrays' default says.
constexpr GLsizei MeshVertexBytes = 20, MeshVertexBytesWithUV = 28;

struct MeshSlot {
  Handle<const Mesh> Owner;
  VertexArray Buffers;
  bool WithUV = false;  // the buffers' vertices carry texture coordinates
  GLsizei IndexCount = 0;
  GLenum IndexType = GL_UNSIGNED_INT;  // GL_UNSIGNED_SHORT for meshes under 65536 vertices
  std::uint32_t Version = 0;
};

struct TextureSlot {
  Handle<const Texture> Owner;
  GLuint Id = 0;
  GLuint Framebuffer = 0, Depth = 0;  // render textures
  int Width = 0, Height = 0;
  std::uint32_t Version = 0;
};

/// A colour texture and, when asked, a framebuffer drawing into it (for blur steps).
struct Target {
  GLuint Texture = 0, Framebuffer = 0;
  int Width = 0, Height = 0;
};

/// GPU copies of meshes and textures in slot tables indexed by the objects' BackendId; a slot
/// remembers its owner through a handle, so a mesh or texture that is gone is noticed and freed.
class Resources {
 public:
  /// The uploaded copy of `m` (uploaded again when its version changed); null when it is invalid
  /// or empty.
  const MeshSlot* Upload(const Mesh& m);
  TextureSlot* SlotFor(const Texture& t);
  /// The GL texture for `t`, uploaded if its pixels changed; 0 when it cannot be used.
  GLuint TextureFor(const Texture& t);
  void EnsureRenderTarget(const RenderTexture& t, TextureSlot& s);
  /// Whether `framebuffer`, bound, an RGBA8 colour texture with a 24-bit depth renderbuffer (the
  /// kind every render texture and the backdrop are), is complete. The driver is asked until one
  /// such target was: the question waits for the GPU to catch up (in a browser, a round trip to its
  /// GPU process), and the answer holds for every size. With DeferQuestions the answer is taken on
  /// trust until CheckDeferredTarget asks it.
  bool TargetComplete(GLuint framebuffer);
  /// Asks the question TargetComplete put off, if any (leaves framebuffer 0 bound); false when the
  /// target turned out incomplete (logged), from when on TargetComplete answers false.
  bool CheckDeferredTarget();
  /// Where every question waits for the GPU (a browser), a new target's is put off to
  /// CheckDeferredTarget, which the renderer calls when the frames have caught up.
  bool DeferQuestions = false;
  /// `framebuffer` is being deleted: a question put off about it is dropped (the next asks again).
  void TargetFreed(GLuint framebuffer);
  /// Fills the bound vertex and index buffers from `m` (valid), a piece at a time.
  void CopyMesh(const Mesh& m, MeshSlot& s);
  /// Uploads levels 1.. of `t`'s mipmap chain into the bound texture, made from its pixels.
  void UploadMipmaps(const Texture& t);
  /// Frees the GPU copies of meshes and textures that no longer exist.
  void Sweep();
  void FreeAll();
  /// Drops every copy without a GL call: their names went with a lost context (deleting them in
  /// the new one would only raise errors). Each mesh and texture uploads anew when next drawn.
  void ForgetAll();

 private:
  void FreeMeshSlot(MeshSlot& s);
  void FreeTextureSlot(TextureSlot& s);

  std::vector<MeshSlot> meshes;
  std::vector<TextureSlot> textures;
  std::vector<std::uint8_t> uploadScratch;  // one piece of a mesh's vertices or indices
  std::vector<std::uint8_t> mipScratch[2];  // one mipmap level and the next
  bool reportedBadMesh = false, reportedBadTexture = false;
  bool targetKindComplete = false;  // a colour and depth target was found complete
  bool targetKindFailed = false;    // one was found incomplete after it was taken on trust
  GLuint deferredTarget = 0;        // a target taken on trust, to be asked about
};

/// A rectangle of whole screen pixels, [X0, X1) x [Y0, Y1) from the bottom left.
struct PixelBox {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};
/// A backdrop blur over fewer pixels a side than this is not drawn.
constexpr int MinBlurSide = 4;
/// A blur batch's region in whole pixels, clamped to the screen.
PixelBox BlurRegion(const UIBatch& batch, int screenWidth, int screenHeight);

/// The colour `batch`'s first quad lays over `box` when that quad is a plain rectangle over
/// exactly the box's pixels: two triangles splitting it along a diagonal, one tint at every corner,
/// one colour of its picture under every pixel (the atlas's white), not clipped within the box.
/// A dimming backdrop draws one right after its blur; the blur's composite then lays the colour
/// itself and the quad is not drawn. False for anything else.
bool PlainCoverColour(const UIDrawList& list, const UIBatch& batch, const PixelBox& box,
                      Color& colour);

void EnsureTarget(Target& t, int width, int height, bool withFramebuffer, GLenum format);
/// How opaque a backdrop blur lays its copy back: it fades in over the first third of its factor.
inline float BlurOpacity(float factor) { return std::clamp(factor * 3.0f, 0.0f, 1.0f); }
void FreeTarget(Target& t);

/// The sky: opaque, unlit, unfogged, its colours from its vertices.
inline Material SkyMaterial() {
  Material m;
  m.Name = "Sky";
  m.Lit = m.Fogged = false;
  m.DoubleSided = true;
  return m;
}
/// Blob shadows: a transparent dark green, fogged as the ground under them, their darkness from
/// their vertices' opacity.
inline Material BlobMaterial() {
  Material m;
  m.Name = "Blob shadows";
  m.BaseColor = Color(0.08f, 0.12f, 0.05f, 1);
  m.Lit = false;
  m.Transparent = m.DoubleSided = true;
  return m;
}

struct RendererState {
  bool created = false;
  bool contextLost = false;  // nothing is drawn until the context is back
  std::string deviceName;
  gl::Programs programs;
  gl::Resources resources;
  gl::VertexArray ui, quad;
  GLuint white = 0;  // a 1 x 1 white texture: what a plain interface colour is drawn from
  /// The sky's grid and the blob shadows' discs, made anew for each pass and drawn as meshes.
  Mesh sky, blobs;
  Material skyMaterial = SkyMaterial(), blobMaterial = BlobMaterial();
  std::vector<float> skyRows;  // the grid's rows this pass, in clip space
  std::vector<std::uint8_t> readScratch;
  gl::Target blurA, blurB;                // quarter-size ping-pong targets of the backdrop blur
  int screenWidth = 0, screenHeight = 0;  // of this frame
  int samples = 0;  // multisampling of the screen's camera passes; 0 draws straight to the screen
  GLuint multisampleFramebuffer = 0, multisampleColor = 0, multisampleDepth = 0;
  int multisampleWidth = 0, multisampleHeight = 0;
  GLuint sceneFramebuffer = 0;          // where this frame's screen passes draw
  int sceneWidth = 0, sceneHeight = 0;  // their size: the screen's, or a quarter under a backdrop
  /// Under a blur that hides the whole screen, what lies beneath it is drawn at the blur's own
  /// quarter size straight into this target (with a depth buffer), which the blur then reads.
  gl::Target backdrop;
  GLuint backdropDepth = 0;
  int coveringBlur = -1;  // index in the plan's interface batches of that blur; -1: none
  /// The backdrop is drawn every second frame while a covering blur stays; in between the last
  /// one is blurred again (under so strong a blur a frame's change hardly shows, and drawing what
  /// lies beneath is most of such a frame's cost).
  bool backdropHeld = false;             // this frame blurs the backdrop drawn the frame before
  std::int64_t backdropDrawnFrame = -2;  // the frame that last drew the backdrop
  int backdropDrawnWidth = 0, backdropDrawnHeight = 0;  // its size then
  /// What the blur targets hold: blurB the covering blur's last step of this frame, at that
  /// factor and dimming; a frame that holds the backdrop and blurs it alike lays that copy again
  /// instead of blurring anew. Any other blur that runs through the targets forgets it.
  struct HeldBlur {
    std::int64_t Frame = -2;
    float Factor = 0;
    Color Dim;
    int Width = 0, Height = 0;
  } heldBlur;
  int drawCalls = 0;
  bool frameDrawn = false;
  std::int64_t frames = 0;
  bool reportedGlError = false;
  /// A browser answers every question (an error, a framebuffer's status) only once its GPU process
  /// has done all that was asked before it: the first frames' compiles, uploads and draws. There
  /// the frames ask nothing: the errors and the new framebuffers are checked every CheckInterval
  /// frames instead, when the GPU has long caught up. Elsewhere every frame reads the errors.
  bool questionsWait = false;
  bool multisampleUnchecked = false;  // the multisampled framebuffer is taken on trust
  static constexpr int CheckInterval = 120;

  /// `indexType`: a mesh slot's IndexType, or GL_UNSIGNED_INT for the interface's stream.
  void Draw(GLenum mode, GLsizei count, const void* offset, GLenum indexType) {
    glDrawElements(mode, count, indexType, offset);
    ++drawCalls;
  }
  void DrawArrays(GLsizei count) {
    glDrawArrays(GL_TRIANGLES, 0, count);
    ++drawCalls;
  }

  /// Makes the shared vertex arrays and asks for the programs (at start, and again when a lost
  /// context is back): the one place GPU programs are made. Nothing is read back, so a browser
  /// builds them while the world is built; ProgramsBuilt reads them.
  void MakeGpuObjects();
  /// Whether the programs asked for are built, reading their statuses the first time (waiting for
  /// the driver where it is still at them); false, logged, when one does not build.
  bool ProgramsBuilt();
  /// Frees every GPU object: the programs, the shared arrays, the blur and multisample targets,
  /// and the copies of meshes and textures (which upload again when next drawn).
  void FreeGpuObjects();
  /// Forgets them all without a GL call, for a context that was lost with them.
  void ForgetGpuObjects();

  /// The end of a frame's checks: the GL error (reported once) and, where they were put off, the
  /// new framebuffers' completeness (one that is not is given up: the scene drawn without it).
  void CheckErrorsAndTargets();
  /// The multisampled framebuffer at the screen's size (made or resized on demand).
  GLuint EnsureMultisample();
  void FreeMultisample();
  /// Multisampling does not work here: the scene is drawn straight to the screen from now on.
  void GiveUpMultisample();
  /// Draws one camera's pass into its target (the screen or a render texture).
  void DrawCameraPass(const CameraPass& pass, const RenderSettings& settings);
  /// Draws the interface's batches over the screen; blur batches go to DrawBackdropBlur. Batches
  /// before the covering blur (if any) go into the backdrop target.
  void DrawInterface(const FramePlan& plan, const UIDrawList& list);
  /// Blurs what is on screen under the batch's region (or the backdrop target, for the covering
  /// blur) and lays it back, faded by its factor, with `dim` (straight alpha; alpha 0: none)
  /// blended over it in the same pass.
  void DrawBackdropBlur(const UIBatch& batch, bool fromBackdrop, Color dim);
  /// The backdrop target at a quarter of the screen's size (made or resized on demand); its
  /// framebuffer, 0 when it cannot be made.
  GLuint EnsureBackdrop();
  void FreeBackdrop();
};

}  // namespace gl
