// The headless renderer: plans every frame exactly as the GL renderer does (cameras, culling,
// sorting, UI batches) but draws nothing, so headless runs and benchmarks can report draw calls.
// The application owns it when run with --headless; frame step 7.
#pragma once

#include "platform/render.h"

class NullRenderer : public Renderer {
 public:
  void RunStage(Scene& scene, float deltaTime) override;
  /// Always false: there are no pixels headless.
  bool ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgbOut) override;
  /// The last frame's plan, for tests that look at what would be drawn.
  const FramePlan& LastPlan() const { return plan; }

 private:
  FramePlan plan;
};
