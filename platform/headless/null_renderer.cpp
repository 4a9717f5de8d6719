/*
 * Plans the frame with PlanFrame, then derives the statistics from that plan's passes.
 */
#include "platform/headless/null_renderer.h"

void NullRenderer::RunStage(Scene& scene, float) {
  PlanFrame(scene, Settings, screenWidth, screenHeight, uiDrawList, plan);
  // Starts from zero because the loop below adds to the item counts, which would otherwise grow
  // from frame to frame.
  stats = {};
  stats.DrawCalls = plan.DrawCallCount();
  stats.Triangles = plan.TriangleCount();
  stats.Passes = static_cast<int>(plan.Passes.size());
  for (const CameraPass& pass : plan.Passes) {
    stats.ItemsDrawn += static_cast<int>(pass.Opaque.size() + pass.Transparent.size());
    stats.ItemsCulled += pass.Culled;
  }
}

bool NullRenderer::ReadPixels(int, int, int, int, std::vector<std::uint8_t>& rgbOut) {
  rgbOut.clear();
  return false;
}
