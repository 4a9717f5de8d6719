// The interface pass: the UI draw list's batches over the whole screen, with clipping by scissor,
// and the backdrop blur that frosts what lies under a popup.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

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

gl::PixelBox gl::BlurRegion(const UIBatch& batch, int screenWidth, int screenHeight) {
  PixelBox r{0, 0, screenWidth, screenHeight};
  if (batch.Clipped) {
    r.X0 = std::max(0, static_cast<int>(std::floor(batch.Clip.X)));
    r.Y0 = std::max(0, static_cast<int>(std::floor(batch.Clip.Y)));
    r.X1 = std::min(screenWidth, static_cast<int>(std::ceil(batch.Clip.X + batch.Clip.Width)));
    r.Y1 = std::min(screenHeight, static_cast<int>(std::ceil(batch.Clip.Y + batch.Clip.Height)));
  }
  return r;
}

bool gl::PlainCoverColour(const UIDrawList& list, const UIBatch& batch, const PixelBox& box,
                          Color& colour) {
  if (box.X1 - box.X0 < 1 || box.Y1 - box.Y0 < 1) return false;
  if (batch.Kind != UIDrawCommand::EKind::QUADS || batch.IndexCount < 6 ||
      static_cast<std::size_t>(batch.FirstIndex) + 6 > list.Indices.size())
    return false;
  if (batch.Clipped && (std::floor(batch.Clip.X) > box.X0 || std::floor(batch.Clip.Y) > box.Y0 ||
                        std::ceil(batch.Clip.X + batch.Clip.Width) < box.X1 ||
                        std::ceil(batch.Clip.Y + batch.Clip.Height) < box.Y1))
    return false;
  // Each corner of the two triangles must be a corner of the box (within half a pixel, so the
  // same pixel centres are covered), and the two triangles must split it along a diagonal.
  int corner[6];
  const UIVertex& first = list.Vertices[list.Indices[batch.FirstIndex]];
  for (int k = 0; k < 6; ++k) {
    const UIVertex& v = list.Vertices[list.Indices[batch.FirstIndex + k]];
    if ((batch.Image && !(v.UV == first.UV)) || !(v.Tint == first.Tint)) return false;
    const auto side = [](float at, int low, int high) {
      if (std::fabs(at - static_cast<float>(low)) < 0.5f) return 0;
      if (std::fabs(at - static_cast<float>(high)) < 0.5f) return 1;
      return -1;
    };
    const int sx = side(v.Position.x, box.X0, box.X1), sy = side(v.Position.y, box.Y0, box.Y1);
    if (sx < 0 || sy < 0) return false;
    corner[k] = sx + 2 * sy;
  }
  // The corner a triangle of three different corners leaves out (corners are 0..3, summing to 6).
  const auto missing = [&](int from) {
    const int p = corner[from], q = corner[from + 1], r = corner[from + 2];
    return p != q && q != r && p != r ? 6 - p - q - r : -1;
  };
  const int a = missing(0), b = missing(3);
  if (a < 0 || b < 0 || (a ^ b) != 3) return false;  // the corners they leave out are opposite

  colour = first.Tint;
  const Texture* texture = batch.Image;
  if (!texture) return true;
  if (texture->IsRenderTarget() || texture->Width() <= 0 || texture->Height() <= 0) return false;
  // The four texels bilinear filtering mixes at that point must be one colour (a nearest lookup
  // takes one of them).
  const int w = texture->Width(), h = texture->Height();
  const int tx = static_cast<int>(std::floor(first.UV.x * static_cast<float>(w) - 0.5f));
  const int ty = static_cast<int>(std::floor(first.UV.y * static_cast<float>(h) - 0.5f));
  const std::vector<std::uint8_t>& pixels = texture->Pixels();
  if (pixels.size() < static_cast<std::size_t>(w) * h * 4) return false;  // not kept in memory
  const auto texel = [&](int x, int y) {
    return &pixels[(static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w +
                    std::clamp(x, 0, w - 1)) *
                   4];
  };
  const std::uint8_t* t = texel(tx, ty);
  for (const std::uint8_t* other : {texel(tx + 1, ty), texel(tx, ty + 1), texel(tx + 1, ty + 1)})
    if (!std::equal(t, t + 4, other)) return false;
  if (!batch.AlphaOnlyTexture) {
    colour.r *= t[0] / 255.0f;
    colour.g *= t[1] / 255.0f;
    colour.b *= t[2] / 255.0f;
  }
  colour.a *= t[3] / 255.0f;
  return true;
}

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
  std::uint32_t laidByBlur = 0;  // indices at the start of this batch the blur's composite laid
  for (std::size_t i = 0; i < plan.UI.size(); ++i) {
    const UIBatch& batch = plan.UI[i];
    const bool intoBackdrop = static_cast<int>(i) < coveringBlur;
    if (batch.Kind == UIDrawCommand::EKind::BACKDROP_BLUR) {
      // A plain rectangle right over the blur's region (the backdrop's dimming colour) is laid by
      // the blur's composite: one full pass over those pixels instead of two.
      const gl::PixelBox region = gl::BlurRegion(batch, screenWidth, screenHeight);
      Color dim = Color::Clear();
      if (region.X1 - region.X0 >= gl::MinBlurSide && region.Y1 - region.Y0 >= gl::MinBlurSide &&
          i + 1 < plan.UI.size() && gl::PlainCoverColour(list, plan.UI[i + 1], region, dim))
        laidByBlur = 6;
      DrawBackdropBlur(batch, static_cast<int>(i) == coveringBlur,
                       laidByBlur ? dim : Color::Clear());
      glBindVertexArray(ui.Vao);
      continue;
    }
    if (intoBackdrop && backdropHeld) continue;  // what the held backdrop already shows
    const std::uint32_t skipped = std::exchange(laidByBlur, 0);
    if (skipped == batch.IndexCount) {
      ++drawCalls;  // the plan counted it; keep the two in step
      continue;
    }
    glUseProgram(p.Id);
    glUniform2f(p.Screen, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    const GLuint texture = batch.Image ? resources.TextureFor(*batch.Image) : 0;
    glUniform1f(p.AlphaOnly, texture && batch.AlphaOnlyTexture ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture : white);
    if (intoBackdrop)
      Scissor(batch, scaleX, scaleY);
    else
      Scissor(batch);
    Draw(GL_TRIANGLES, static_cast<GLsizei>(batch.IndexCount - skipped),
         reinterpret_cast<const void*>(static_cast<std::uintptr_t>(batch.FirstIndex + skipped) *
                                       sizeof(std::uint32_t)),
         GL_UNSIGNED_INT);
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void gl::RendererState::DrawBackdropBlur(const UIBatch& batch, bool fromBackdrop, Color dim) {
  const gl::PixelBox region = gl::BlurRegion(batch, screenWidth, screenHeight);
  const int x0 = region.X0, y0 = region.Y0, x1 = region.X1, y1 = region.Y1;
  const int w = x1 - x0, h = y1 - y0;
  if (w < gl::MinBlurSide || h < gl::MinBlurSide) {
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
  const auto step = [&](const gl::Target& from, const gl::Target& to, float stepX, float stepY,
                        float alpha, Color over) {
    glBindFramebuffer(GL_FRAMEBUFFER, to.Framebuffer);
    glViewport(0, 0, to.Width, to.Height);
    glBindTexture(GL_TEXTURE_2D, from.Texture);
    glUniform2f(p.Step, stepX / from.Width, stepY / from.Height);
    glUniform1f(p.Alpha, alpha);
    glUniform4f(p.Dim, over.r, over.g, over.b, over.a);
    DrawArrays(6);
  };
  // Strength: the blur radius grows with the factor (up to ~40 screen pixels at 1).
  const float spread = 0.35f + 2.4f * batch.BlurFactor;
  // Clamped as a fragment colour is before it is blended.
  const Color over(std::clamp(dim.r, 0.0f, 1.0f), std::clamp(dim.g, 0.0f, 1.0f),
                   std::clamp(dim.b, 0.0f, 1.0f), std::clamp(dim.a, 0.0f, 1.0f));
  // The backdrop held from the frame before, blurred alike then: its copy is still in blurB.
  const bool sameAsLastFrame = fromBackdrop && backdropHeld && heldBlur.Frame == frames - 1 &&
                               heldBlur.Factor == batch.BlurFactor && heldBlur.Dim == over &&
                               heldBlur.Width == sw && heldBlur.Height == sh;
  if (!sameAsLastFrame) {
    step(fromBackdrop ? backdrop : blurB, blurA, spread, 0, 1, Color::Clear());
    step(blurA, blurB, 0, spread, gl::BlurOpacity(batch.BlurFactor), over);
  }
  heldBlur = {};
  if (fromBackdrop) heldBlur = {frames, batch.BlurFactor, over, sw, sh};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, screenWidth, screenHeight);
  // Laid over a screen that holds nothing yet this frame (the backdrop took it all): no blending.
  // Otherwise premultiplied, as the last step wrote it.
  if (!fromBackdrop) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  glBindTexture(GL_TEXTURE_2D, blurB.Texture);
  const gl::CompositeProgram& c = programs.Composite;
  glUseProgram(c.Id);
  glUniform4f(c.Target, 2.0f * x0 / screenWidth - 1, 2.0f * y0 / screenHeight - 1,
              2.0f * x1 / screenWidth - 1, 2.0f * y1 / screenHeight - 1);
  DrawArrays(6);
  glEnable(GL_BLEND);  // for the batches over it, with the interface's own blending
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
