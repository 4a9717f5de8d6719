// Image: a Graphic that draws a sprite (plain, 9-sliced, filled, with an optional vertical
// gradient) or, without one, a plain rectangle of its colour. A component on a UI node; the UI
// system calls Populate while it builds the draw list (frame step 7). A sprite is not changed once
// it is shown: show another one with SetSprite.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/math.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"

enum class EImageType { AUTO, SIMPLE, SLICED };  // AUTO: sliced when the sprite has a border
enum class EFillDirection { LEFT_TO_RIGHT, RIGHT_TO_LEFT, BOTTOM_TO_TOP, TOP_TO_BOTTOM };

class Image : public Graphic {
 public:
  Image() = default;
  explicit Image(std::shared_ptr<Sprite> sprite, Color c = Color::White())
      : sprite(std::move(sprite)) {
    color = c;
  }

  /// Null: a plain rectangle of the colour.
  const std::shared_ptr<Sprite>& GetSprite() const { return sprite; }
  void SetSprite(std::shared_ptr<Sprite> s) {
    sprite = std::move(s);
    ++spriteVersion;
  }

  EImageType Type = EImageType::AUTO;
  /// Part of the image drawn, 0..1 along FillDirection (a progress bar); 1 draws it whole.
  float FillAmount = 1;
  EFillDirection FillDirection = EFillDirection::LEFT_TO_RIGHT;
  /// Keeps the sprite's aspect inside the rectangle (icons), centred.
  bool PreserveAspect = false;
  /// A vertical gradient: the colour at the top, BottomColor at the bottom.
  bool UseGradient = false;
  Color BottomColor = Color::White();
  /// Sliced sprites: an opaque graphic drawn over this one hides its centre slice (a card over its
  /// shadow), so the centre is left out while the node is drawn at full alpha. A fading node draws
  /// it: the shadow then shows through the card.
  bool CentreCovered = false;

  void Populate(UIMeshBuilder& builder, const UIRect& rect, Color tint) override;
  bool LookChanged() override;

 private:
  struct Look {
    std::uint32_t Picture = 0;
    Color Tone, Bottom;
    float Fill = 1;
    EImageType Kind = EImageType::AUTO;
    EFillDirection Direction = EFillDirection::LEFT_TO_RIGHT;
    bool Aspect = false, Gradient = false, Covered = false;
    bool operator==(const Look&) const = default;
  };
  std::shared_ptr<Sprite> sprite;
  std::uint32_t spriteVersion = 1;
  Look drawn;
};
