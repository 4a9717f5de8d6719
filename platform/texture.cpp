#include "platform/texture.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {
std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

Texture::Texture(int w, int h, Color fill) : width(w), height(h) {
  assert(w >= 0 && h >= 0 && "Texture size must not be negative");
  const std::size_t count = static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0);
  pixels.resize(count * 4);  // zeros: a clear fill is done
  const std::uint8_t rgba[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  std::uint32_t word = 0;
  std::memcpy(&word, rgba, 4);
  if (word != 0) {
    // One word a pixel (an interface page has four million).
    std::uint8_t* out = pixels.data();
    for (std::size_t i = 0; i < count; ++i) std::memcpy(out + i * 4, &word, 4);
  }
  changedEnd = h;
}

std::shared_ptr<Texture> Texture::PaintedOnFirstUse(int w, int h,
                                                    std::function<void(Texture&)> paint) {
  auto texture = std::make_shared<Texture>(0, 0);
  texture->width = std::max(w, 0);
  texture->height = std::max(h, 0);
  texture->changedEnd = texture->height;
  texture->painter = std::move(paint);
  return texture;
}

void Texture::Paint() const {
  if (!painter) return;
  // Taken out first: the painter reaches the pixels through Pixels() and SetPixel.
  const std::function<void(Texture&)> paint = std::move(painter);
  painter = nullptr;
  pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  // The texture is logically unchanged by painting (its content was always this picture).
  paint(const_cast<Texture&>(*this));
}

void Texture::ApplyRows(int first, int count) {
  ++version;
  first = std::clamp(first, 0, height);
  const int end = std::clamp(first + std::max(count, 0), first, height);
  if (end <= first) return;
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
  Paint();
  std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  Paint();
  const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}
