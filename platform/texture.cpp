/*
 * Fills, edits and tracks RGBA pixels in memory. The pixels come from the constructor's fill or
 * from a stored painter that runs at the first access. ApplyRows raises the version and widens a
 * range of changed rows, which TakeChangedRows hands over and empties. SetPixel touches neither,
 * so ApplyRows must follow it.
 */
#include "platform/texture.h"

#include <algorithm>
#include <cassert>

namespace {
std::uint8_t ToByte(float v) {
  // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5, stored as 128.
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

Texture::Texture(int w, int h, Color fill) : width(w), height(h) {
  assert(w >= 0 && h >= 0 && "Texture size must not be negative");
  const std::uint8_t rgba[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
  pixels.resize(bytes, rgba[0]);
  if (bytes > 0 && !(rgba[1] == rgba[0] && rgba[2] == rgba[0] && rgba[3] == rgba[0])) {
    // One pixel, then the filled part copied onto the rest, doubling: memcpy's speed on the big
    // pages (an atlas page is 16 MB) rather than four stores a pixel.
    std::copy(rgba, rgba + 4, pixels.begin());
    // For 5 pixels (20 bytes) the copies are 4, 8 and a clipped 4 bytes.
    for (std::size_t done = 4; done < bytes; done *= 2)
      std::copy_n(pixels.begin(), std::min(done, bytes - done), pixels.begin() + done);
  }
  changedEnd = h;
}

std::shared_ptr<Texture> Texture::PaintedOnFirstUse(int width, int height,
                                                    std::function<void(Texture&)> paint) {
  // Made at 0x0 so that no pixels are allocated; the real size is set afterwards.
  auto texture = std::make_shared<Texture>(0, 0);
  texture->width = std::max(width, 0);
  texture->height = std::max(height, 0);
  texture->changedEnd = texture->height;
  texture->painter = std::move(paint);
  return texture;
}

void Texture::PaintNow() {
  const std::function<void(Texture&)> paint = std::move(painter);
  painter = nullptr;  // the painter itself reads and writes the pixels
  pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  if (paint) paint(*this);
}

void Texture::ApplyRows(int first, int count) {
  ++version;
  first = std::clamp(first, 0, height);
  const int end = std::clamp(first + std::max(count, 0), first, height);
  if (end <= first) return;
  // An empty range is replaced, not merged: min with its 0 would stretch it down to row 0.
  if (changedEnd <= changedFirst) {
    changedFirst = first;
    changedEnd = end;
  } else {
    changedFirst = std::min(changedFirst, first);
    changedEnd = std::max(changedEnd, end);
  }
}

void Texture::TakeChangedRows(int& first, int& end) const {
  first = changedFirst;
  end = changedEnd;
  changedFirst = changedEnd = 0;
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // Comes after the bounds check, so a miss does not set off the painting.
  PaintIfPending();
  std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  const_cast<Texture*>(this)->PaintIfPending();
  const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}
