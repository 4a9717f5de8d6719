/*
 * Turns a node's rectangles into screen-space vertices and later joins the blocks of many nodes
 * into one draw list. SetNode must come first: it picks the block and the matrix, alpha and clip
 * that later calls use. Both quad calls end in Emit, which drops what cannot be seen, appends four
 * vertices and counts quads in runs of one texture. AppendTo then copies a block's vertices to the
 * list and turns its runs into commands, extending the previous command where it can.
 */
#include "platform/ui/mesh.h"

#include <algorithm>
#include <cmath>

void UIMeshBuilder::SetNode(UIDrawBlock& target, const Matrix4& w, float a, bool isClipped,
                            const UIRect& clipRect) {
  block = &target;
  block->Clear();
  block->Clipped = isClipped;
  block->Clip = clipRect;
  world = w;
  alpha = a;
  clipped = isClipped;
  clip = clipRect;
  // m[0], m[1] are where the node's x axis lands on screen, and m[4], m[5] its y axis. The length
  // of the latter is the scale: a y axis of (3, 4) gives 5 pixels per unit.
  const float xx = w.m[0], xy = w.m[1], yx = w.m[4], yy = w.m[5];
  pixelsPerUnit = std::sqrt(yx * yx + yy * yy);
  // The tolerance is relative, so it holds at any scale. Mirrored nodes fail the sign test and
  // count as not aligned.
  axisAligned = std::fabs(xy) < 1e-4f * std::fabs(xx) && std::fabs(yx) < 1e-4f * std::fabs(yy) &&
                xx > 0 && yy > 0;
}

void UIMeshBuilder::AddQuad(const Texture* texture, Vector2 min, Vector2 max, Vector2 uvMin,
                            Vector2 uvMax, Color bottom, Color top) {
  Emit(texture, false, min, max, uvMin, uvMax, bottom, top);
}

void UIMeshBuilder::AddScreenQuad(const Texture* texture, Vector2 min, Vector2 max, Vector2 uvMin,
                                  Vector2 uvMax, Color color) {
  Emit(texture, true, min, max, uvMin, uvMax, color, color);
}

void UIMeshBuilder::Emit(const Texture* texture, bool screenSpace, Vector2 min, Vector2 max,
                         Vector2 uvMin, Vector2 uvMax, Color bottom, Color top) {
  bottom.a *= alpha;
  top.a *= alpha;
  // Both ends must be invisible: a gradient fading to nothing at one end is still drawn.
  if (bottom.a <= 0 && top.a <= 0) return;
  if (max.x <= min.x || max.y <= min.y) return;
  // Plain colour samples one white point of the atlas, so it can share a run with other quads from
  // that page.
  if (!texture) {
    texture = atlas->White().Page.get();
    uvMin = uvMax = atlas->WhiteUV();
  }
  Vector2 corners[4];  // bottom-left, top-left, top-right, bottom-right
  if (screenSpace) {
    corners[0] = min;
    corners[1] = {min.x, max.y};
    corners[2] = max;
    corners[3] = {max.x, min.y};
  } else {
    corners[0] = ToScreen(min);
    corners[1] = ToScreen({min.x, max.y});
    corners[2] = ToScreen(max);
    corners[3] = ToScreen({max.x, min.y});
  }
  if (clipped) {
    // Quads wholly outside the clip (a carousel's off-screen items) are dropped here.
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vector2& c : corners) {
      x0 = std::min(x0, c.x);
      x1 = std::max(x1, c.x);
      y0 = std::min(y0, c.y);
      y1 = std::max(y1, c.y);
    }
    // The test uses the bounding box, so a rotated quad may be kept though it misses the clip.
    // Quads partly inside stay whole; the block's Clip goes on to the draw command.
    if (x1 <= clip.X || x0 >= clip.X + clip.Width || y1 <= clip.Y || y0 >= clip.Y + clip.Height)
      return;
  }
  // Grown in place: no reallocation once the block has reached its size.
  const std::size_t base = block->Vertices.size();
  block->Vertices.resize(base + 4);
  UIVertex* v = &block->Vertices[base];
  // Vertices 0 and 3 are the bottom edge and 1 and 2 the top, which is how the two gradient
  // colours are dealt out.
  v[0] = {corners[0], uvMin, bottom};
  v[1] = {corners[1], {uvMin.x, uvMax.y}, top};
  v[2] = {corners[2], uvMax, top};
  v[3] = {corners[3], {uvMax.x, uvMin.y}, bottom};
  // Only the last run may grow, since drawing order must hold: textures A, A, B, A make runs of 2,
  // 1 and 1.
  if (!block->Runs.empty() && block->Runs.back().Image == texture)
    ++block->Runs.back().Quads;
  else
    block->Runs.push_back({texture, 1});
}

void UIMeshBuilder::AddBackdropBlur(const UIRect& screenRect, float factor) {
  if (factor <= 0 || screenRect.Width <= 0 || screenRect.Height <= 0) return;
  UIRect r = screenRect;
  // The blur command carries its rectangle as its clip, so the scroll view's clip has to be cut in
  // here: x 80 to 130 under a clip ending at 100 leaves a width of 20.
  if (clipped) {
    const float x0 = std::max(r.X, clip.X), y0 = std::max(r.Y, clip.Y);
    const float x1 = std::min(r.X + r.Width, clip.X + clip.Width),
                y1 = std::min(r.Y + r.Height, clip.Y + clip.Height);
    if (x1 <= x0 || y1 <= y0) return;
    r = {x0, y0, x1 - x0, y1 - y0};
  }
  // A block holds one blur; a second call replaces the first.
  block->Blur = true;
  block->BlurRect = r;
  block->BlurFactor = std::min(factor, 1.0f);
}

void UIDrawBlock::AppendTo(UIDrawList& list) const {
  // The blur goes ahead of the node's own quads, so they are drawn sharp on top of it.
  if (Blur) {
    UIDrawCommand command;
    command.Kind = UIDrawCommand::EKind::BACKDROP_BLUR;
    command.Clipped = true;
    command.Clip = BlurRect;
    command.BlurFactor = BlurFactor;
    // Four vertices stand for six indices: 40 vertices already in the list put the next index at
    // 60.
    command.FirstIndex = static_cast<std::uint32_t>(list.Vertices.size() / 4 * 6);
    list.Commands.push_back(command);
  }
  if (Runs.empty()) return;
  auto first = static_cast<std::uint32_t>(list.Vertices.size() / 4 * 6);
  list.Vertices.insert(list.Vertices.end(), Vertices.begin(), Vertices.end());
  for (const Run& run : Runs) {
    const std::uint32_t count = run.Quads * 6;
    if (!list.Commands.empty()) {
      // The previous command may come from another node. It is extended only if it has the same
      // texture and clip and ends exactly where this run starts: 12 indices from 0 plus a run of 2
      // quads at 12 become 24.
      UIDrawCommand& last = list.Commands.back();
      const bool sameClip = last.Clipped == Clipped && (!Clipped || last.Clip == Clip);
      if (last.Kind == UIDrawCommand::EKind::QUADS && last.Image == run.Image &&
          !last.AlphaOnlyTexture && sameClip && last.FirstIndex + last.IndexCount == first) {
        last.IndexCount += count;
        first += count;
        continue;
      }
    }
    UIDrawCommand command;
    command.Image = run.Image;
    command.FirstIndex = first;
    command.IndexCount = count;
    command.Clipped = Clipped;
    command.Clip = Clip;
    list.Commands.push_back(command);
    first += count;
  }
}
