// Textures: a picture in memory (RGBA, 8 bits a channel, rows from the bottom up as GL reads them)
// that a renderer uploads when its Version changes; and render textures, which a camera draws into.
// Made and owned by whoever needs them (content code, the UI's font, a menu); hold them by
// shared_ptr when several users share one. The GPU side is the renderer's business.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

enum class ETextureFilter { LINEAR, NEAREST };

class Texture : public Object {
 public:
  Texture(int width, int height, Color fill = Color::White());
  /// A `width` x `height` texture that `paint` fills the first time its pixels are asked for
  /// (Pixels, GetPixel, SetPixel; starting from transparent black), not when it is made: a
  /// picture most runs never show (a flag in a menu) costs neither time nor memory until then.
  static std::shared_ptr<Texture> PaintedOnFirstUse(int width, int height,
                                                    std::function<void(Texture&)> paint);
  /// False while a texture made by PaintedOnFirstUse waits for its first use.
  bool IsPainted() const { return !painter; }
  /// Paints a waiting texture now (nothing otherwise): to spread the work ahead of its first use.
  void Paint() { PaintIfPending(); }

  int Width() const { return width; }
  int Height() const { return height; }
  /// RGBA8 pixels, row 0 at the bottom. Call Apply() after changing them.
  std::vector<std::uint8_t>& Pixels() {
    PaintIfPending();
    return pixels;
  }
  const std::vector<std::uint8_t>& Pixels() const {
    const_cast<Texture*>(this)->PaintIfPending();  // painting is not a change anyone sees
    return pixels;
  }
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  /// Marks the pixels changed so the renderer uploads them again.
  void Apply() { ApplyRows(0, height); }
  /// Marks only rows [first, first + count) changed: the renderer uploads just those rows.
  void ApplyRows(int first, int count);
  std::uint32_t Version() const { return version; }
  /// Rows changed since the renderer last took them ([first, end); empty when end <= first).
  void TakeChangedRows(int& first, int& end) const;

  ETextureFilter Filter = ETextureFilter::LINEAR;
  /// Smaller copies for distant or scaled-down use (LINEAR only). Off for pictures drawn at about
  /// their own size, like the interface's: making them costs more than the picture (a software
  /// renderer takes tens of milliseconds for one odd-sized texture).
  bool Mipmaps = true;
  bool Repeat = false;
  /// True for render textures: the picture lives on the GPU, drawn by a camera.
  virtual bool IsRenderTarget() const { return false; }

  /// Renderer-owned slot for its GPU object; 0 until uploaded.
  mutable std::uint32_t BackendId = 0;
  mutable std::uint32_t BackendVersion = 0;

 protected:
  void PaintIfPending() {
    if (painter) PaintNow();
  }
  void PaintNow();

  int width, height;
  std::vector<std::uint8_t> pixels;
  std::function<void(Texture&)> painter;  // set until the first look at the pixels
  std::uint32_t version = 1;
  mutable int changedFirst = 0, changedEnd = 0;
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
