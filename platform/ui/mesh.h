// Builds one UI node's quads for its graphics: rectangles in the node's own space (canvas units)
// are taken to screen pixels by the node's world matrix, tinted with the subtree's alpha, clipped
// by the enclosing scroll view and gathered into the node's draw block in runs of one texture.
// Made by the UI system while it brings the frame's draw list up to date (frame step 7); graphics
// receive it in Graphic::Populate.
#pragma once

#include "platform/math.h"
#include "platform/ui/atlas.h"
#include "platform/ui/draw.h"

class UIMeshBuilder {
 public:
  explicit UIMeshBuilder(UIAtlas& atlas) : atlas(&atlas) {}

  /// Per node, from the UI system: the block to fill (emptied here), the node's world matrix (node
  /// space to screen pixels), alpha and clip.
  void SetNode(UIDrawBlock& block, const Matrix4& world, float alpha, bool clipped,
               const UIRect& clip);

  /// A quad over node-space min..max with texture coordinates uvMin..uvMax; `texture` null draws
  /// plain colour. Colours are bottom and top (a vertical gradient), multiplied by the alpha.
  void AddQuad(const Texture* texture, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax,
               Color bottom, Color top);
  void AddQuad(const Texture* texture, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax,
               Color color) {
    AddQuad(texture, min, max, uvMin, uvMax, color, color);
  }
  /// A quad already in screen pixels (pixel-snapped text).
  void AddScreenQuad(const Texture* texture, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax,
                     Color color);
  /// Blurs what is drawn so far under `screenRect` (pixels) by `factor` (0..1).
  void AddBackdropBlur(const UIRect& screenRect, float factor);

  const Matrix4& World() const { return world; }
  float Alpha() const { return alpha; }
  /// True when a colour of alpha `a` on this node could not change an 8-bit pixel: blended at less
  /// than half a step, it rounds back to the pixel beneath. Such quads (an invisible tap area kept
  /// for its raycast) are not drawn at all.
  bool CannotShow(float a) const { return a * alpha < 0.5f / 255; }
  UIAtlas& Atlas() const { return *atlas; }
  /// Node space to screen: position of a node-space point, and screen pixels per node unit
  /// (along the node's y axis, the one text size follows).
  Vector2 ToScreen(Vector2 local) const {
    return {world.m[0] * local.x + world.m[4] * local.y + world.m[12],
            world.m[1] * local.x + world.m[5] * local.y + world.m[13]};
  }
  float PixelsPerUnit() const { return pixelsPerUnit; }
  /// Screen pixels per canvas unit of the canvas being drawn (its scaler's factor).
  float CanvasScale() const { return canvasScale; }
  void SetCanvasScale(float scale) { canvasScale = scale; }
  /// True when the node is neither rotated nor sheared on screen (text then snaps to pixels).
  bool IsAxisAligned() const { return axisAligned; }

 private:
  void Emit(const Texture* texture, bool screenSpace, Vector2 min, Vector2 max, Vector2 uvMin,
            Vector2 uvMax, Color bottom, Color top);
  UIDrawBlock* block = nullptr;
  UIAtlas* atlas;
  Matrix4 world;
  float alpha = 1;
  bool clipped = false;
  UIRect clip;
  float pixelsPerUnit = 1;
  float canvasScale = 1;
  bool axisAligned = true;
};
