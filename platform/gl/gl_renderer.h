// The OpenGL ES 3.0 renderer (WebGL2 runs the same shaders): draws each enabled camera's plan
// (sky gradient, flat-shaded lit meshes with hemisphere ambient and distance fog, blob shadows,
// transparent meshes back to front), then the UI draw list with clipping and backdrop blur.
// The application creates it after the window's GL context and registers it for frame step 7.
#pragma once

#include <memory>
#include <string>

#include "platform/render.h"

namespace gl {
struct RendererState;
}

class GlRenderer : public Renderer {
 public:
  GlRenderer();
  /// Frees the GPU objects; destroy it before the window whose context it uses.
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// How the 3D scene's edges are smoothed. AUTO: 4x multisampling into the renderer's own
  /// framebuffer where the GPU does it cheaply, none on software renderers (llvmpipe, SwiftShader),
  /// where it costs about a third of the frame. The interface is drawn after the resolve,
  /// unsampled.
  enum class EAntiAliasing { AUTO, OFF, MULTISAMPLE };
  EAntiAliasing AntiAliasing = EAntiAliasing::AUTO;  // read by Create

  /// Asks for the shaders to be compiled and makes the shared buffers; needs the window's context
  /// current. False (with the reason logged) when there is no usable context. Whether the shaders
  /// built is read before the first frame (a browser builds them meanwhile, while the world is
  /// built); when one did not, that is logged, nothing is drawn and IsCreated turns false.
  bool Create();
  bool IsCreated() const;
  /// The GL implementation drawing (GL_RENDERER, or the device a browser names behind it), empty
  /// before Create.
  const std::string& DeviceName() const;
  /// Samples per pixel of the scene (0: drawn straight to the screen), as Create chose.
  int Samples() const;

  /// The context went away with every GPU object in it (a browser took its WebGL context): nothing
  /// is drawn from now until RestoreContext; the scene goes on as it is.
  void LoseContext();
  /// The context is back, empty: makes the programs and shared buffers again through the same path
  /// as Create, and has every mesh, texture, atlas page and render target uploaded again as it is
  /// next drawn (render-only meshes are remade, Mesh::Remake); then raises GpuRestored. False,
  /// logged, when the programs cannot be made again (nothing is drawn then).
  bool RestoreContext();
  bool IsContextLost() const;

  void RunStage(Scene& scene, float deltaTime) override;
  bool ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgbOut) override;

  /// The last frame's plan (what was drawn), for tests and benchmarks.
  const FramePlan& LastPlan() const { return plan; }

 private:
  std::unique_ptr<gl::RendererState> state;
  FramePlan plan;
};
