// Textures: a picture in memory (RGBA, 8 bits a channel, rows from the bottom up as GL reads them)
// that a renderer uploads when its Version changes; and render textures, which a camera draws into.
// Made and owned by whoever needs them (content code, the UI's font, a menu); hold them by
// shared_ptr when several users share one. The GPU side is the renderer's business.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

enum class ETextureFilter { LINEAR, NEAREST };

class Texture : public Object {
 public:
  Texture(int width, int height, Color fill = Color::White());

  int Width() const { return width; }
  int Height() const { return height; }
  /// RGBA8 pixels, row 0 at the bottom. Call Apply() after changing them.
  std::vector<std::uint8_t>& Pixels() { return pixels; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels; }
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  /// Marks the pixels changed so the renderer uploads them again.
  void Apply() { ++version; }
  std::uint32_t Version() const { return version; }

  ETextureFilter Filter = ETextureFilter::LINEAR;
  bool Repeat = false;
  /// True for render textures: the picture lives on the GPU, drawn by a camera.
  virtual bool IsRenderTarget() const { return false; }

  /// Renderer-owned slot for its GPU object; 0 until uploaded.
  mutable std::uint32_t BackendId = 0;
  mutable std::uint32_t BackendVersion = 0;

 protected:
  int width, height;
  std::vector<std::uint8_t> pixels;
  std::uint32_t version = 1;
};

/// A texture a camera renders into (the coach card's live picture, item thumbnails).
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height) : Texture(0, 0) {
    this->width = width;
    this->height = height;
  }
  bool IsRenderTarget() const override { return true; }
  /// Renderer-owned framebuffer and depth buffer ids.
  mutable std::uint32_t BackendFramebuffer = 0;
  mutable std::uint32_t BackendDepth = 0;
};
