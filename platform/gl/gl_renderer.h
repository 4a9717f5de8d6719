// The OpenGL ES 3.0 renderer (WebGL2 runs the same shaders): draws each enabled camera's plan
// (sky gradient, flat-shaded lit meshes with hemisphere ambient and distance fog, blob shadows,
// transparent meshes back to front), then the UI draw list with clipping and backdrop blur.
// The application creates it after the window's GL context and registers it for frame step 7.
#pragma once

#include <memory>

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

  /// Compiles the shaders and makes the shared buffers; needs the window's context current.
  /// False (with the reason logged) when the context cannot run them.
  bool Create();
  bool IsCreated() const;

  void RunStage(Scene& scene, float deltaTime) override;
  bool ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgbOut) override;

  /// The last frame's plan (what was drawn), for tests and benchmarks.
  const FramePlan& LastPlan() const { return plan; }

 private:
  std::unique_ptr<gl::RendererState> state;
  FramePlan plan;
};
