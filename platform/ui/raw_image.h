// RawImage: a Graphic that draws any texture (render textures included) over its node's
// rectangle, showing the part UVRect picks. A component on a UI node; the UI system calls Populate
// while it builds the draw list (frame step 7).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/math.h"
#include "platform/texture.h"
#include "platform/ui/graphic.h"

class RawImage : public Graphic {
 public:
  RawImage() = default;
  explicit RawImage(std::shared_ptr<Texture> t) : texture(std::move(t)) {}

  const std::shared_ptr<Texture>& GetTexture() const { return texture; }
  void SetTexture(std::shared_ptr<Texture> t) {
    texture = std::move(t);
    ++textureVersion;
  }
  /// The part of the texture shown, normalised (v up).
  UIRect UVRect{0, 0, 1, 1};

  void Populate(UIMeshBuilder& builder, const UIRect& rect, Color tint) override;
  bool LookChanged() override;

 private:
  struct Look {
    std::uint32_t Picture = 0;
    UIRect Part;
    Color Tone;
    bool operator==(const Look&) const = default;
  };
  std::shared_ptr<Texture> texture;
  std::uint32_t textureVersion = 1;
  Look drawn;
};
