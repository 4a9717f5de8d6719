// The interface pass: the UI draw list's batches over the whole screen, with clipping by scissor,
// and the backdrop blur that frosts what lies under a popup.
#include <algorithm>
#include <cmath>

#include "platform/gl/gl_state.h"

namespace {

/// The batch's clip rectangle in whole pixels of a target `scale` times the screen's size, or the
/// scissor off when it is not clipped.
void Scissor(const UIBatch& b, float scaleX = 1, float scaleY = 1) {
  if (!b.Clipped) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  const int x0 = static_cast<int>(std::floor(b.Clip.X * scaleX)),
            y0 = static_cast<int>(std::floor(b.Clip.Y * scaleY));
  const int x1 = static_cast<int>(std::ceil((b.Clip.X + b.Clip.Width) * scaleX));
  const int y1 = static_cast<int>(std::ceil((b.Clip.Y + b.Clip.Height) * scaleY));
  glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

}  // namespace

void gl::RendererState::DrawInterface(const FramePlan& plan, const UIDrawList& list) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBindVertexArray(ui.Vao);
  glBindBuffer(GL_ARRAY_BUFFER, ui.Vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Vertices.size() * sizeof(UIVertex)),
               list.Vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(list.Indices.size() * sizeof(std::uint32_t)),
               list.Indices.data(), GL_STREAM_DRAW);
  const gl::InterfaceProgram& p = programs.Interface;
  // Under the covering blur the batches go into the backdrop, in its smaller pixels (the
  // positions reach it through the viewport; the clip rectangles are scaled here).
  const bool underBlur = coveringBlur >= 0;
  const float scaleX = underBlur ? static_cast<float>(backdrop.Width) / screenWidth : 1;
  const float scaleY = underBlur ? static_cast<float>(backdrop.Height) / screenHeight : 1;
  if (underBlur) {
    glBindFramebuffer(GL_FRAMEBUFFER, backdrop.Framebuffer);
    glViewport(0, 0, backdrop.Width, backdrop.Height);
  }
  for (std::size_t i = 0; i < plan.UI.size(); ++i) {
    const UIBatch& batch = plan.UI[i];
    const bool intoBackdrop = static_cast<int>(i) < coveringBlur;
    if (batch.Kind == UIDrawCommand::EKind::BACKDROP_BLUR) {
      DrawBackdropBlur(batch, static_cast<int>(i) == coveringBlur);
      glBindVertexArray(ui.Vao);
      continue;
    }
    glUseProgram(p.Id);
    glUniform2f(p.Screen, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    const GLuint texture = batch.Image ? resources.TextureFor(*batch.Image) : 0;
    glUniform1i(p.Mode, texture ? (batch.AlphaOnlyTexture ? 2 : 1) : 0);
    if (texture) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    if (intoBackdrop)
      Scissor(batch, scaleX, scaleY);
    else
      Scissor(batch);
    Draw(GL_TRIANGLES, static_cast<GLsizei>(batch.IndexCount),
         reinterpret_cast<const void*>(static_cast<std::uintptr_t>(batch.FirstIndex) *
                                       sizeof(std::uint32_t)));
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void gl::RendererState::DrawBackdropBlur(const UIBatch& batch, bool fromBackdrop) {
  // Region in whole pixels, clamped to the screen.
  int x0 = 0, y0 = 0, x1 = screenWidth, y1 = screenHeight;
  if (batch.Clipped) {
    x0 = std::max(0, static_cast<int>(std::floor(batch.Clip.X)));
    y0 = std::max(0, static_cast<int>(std::floor(batch.Clip.Y)));
    x1 = std::min(screenWidth, static_cast<int>(std::ceil(batch.Clip.X + batch.Clip.Width)));
    y1 = std::min(screenHeight, static_cast<int>(std::ceil(batch.Clip.Y + batch.Clip.Height)));
  }
  const int w = x1 - x0, h = y1 - y0;
  if (w < 4 || h < 4) {
    drawCalls += FramePlan::BlurDrawCalls;  // the plan counted it; keep the two in step
    return;
  }
  // A quarter-size copy of the region, filtered on the way down (or drawn at that size already,
  // the backdrop); the blur runs at that size.
  const int sw = fromBackdrop ? backdrop.Width : std::max(1, w / 4);
  const int sh = fromBackdrop ? backdrop.Height : std::max(1, h / 4);
  gl::EnsureTarget(blurA, sw, sh, true, GL_RGBA8);
  gl::EnsureTarget(blurB, sw, sh, true, GL_RGBA8);
  glDisable(GL_SCISSOR_TEST);
  if (!fromBackdrop) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blurB.Framebuffer);
    glBlitFramebuffer(x0, y0, x1, y1, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  const gl::BlurProgram& p = programs.Blur;
  glUseProgram(p.Id);
  glBindVertexArray(quad.Vao);
  glDisable(GL_BLEND);
  glUniform4f(p.Target, -1, -1, 1, 1);
  const auto step = [&](const gl::Target& from, const gl::Target& to, float stepX, float stepY) {
    glBindFramebuffer(GL_FRAMEBUFFER, to.Framebuffer);
    glViewport(0, 0, to.Width, to.Height);
    glBindTexture(GL_TEXTURE_2D, from.Texture);
    glUniform2f(p.Step, stepX / from.Width, stepY / from.Height);
    DrawArrays(6);
  };
  // Strength: the blur radius grows with the factor (up to ~40 screen pixels at 1).
  const float spread = 0.35f + 2.4f * batch.BlurFactor;
  step(fromBackdrop ? backdrop : blurB, blurA, spread, 0);
  step(blurA, blurB, 0, spread);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, screenWidth, screenHeight);
  // Laid over a screen that holds nothing yet this frame (the backdrop took it all): no blending.
  if (!fromBackdrop) glEnable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, blurB.Texture);
  const gl::CompositeProgram& c = programs.Composite;
  glUseProgram(c.Id);
  glUniform1f(c.Alpha, gl::BlurOpacity(batch.BlurFactor));
  glUniform4f(c.Target, 2.0f * x0 / screenWidth - 1, 2.0f * y0 / screenHeight - 1,
              2.0f * x1 / screenWidth - 1, 2.0f * y1 / screenHeight - 1);
  DrawArrays(6);
  glEnable(GL_BLEND);  // for the batches over it
}
