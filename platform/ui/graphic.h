// Graphics: what a UI node draws. Graphic is the base (colour, raycast target); Image draws a
// sprite (plain, 9-sliced, filled, with an optional vertical gradient) or a plain rectangle;
// RawImage draws any texture, render textures included. Components on UI nodes; the UI system
// calls Populate while it builds the draw list (frame step 7) and hit-tests raycast targets.
#pragma once

#include <memory>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/texture.h"
#include "platform/ui/mesh.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"

class Graphic : public Behaviour, public UIPart {
 public:
  Color GetColor() const { return color; }
  void SetColor(Color c) { color = c; }
  float Alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  /// True: the pointer stops here (the event goes to the nearest button, field or scroll view at
  /// or above this node). Images default to true, texts to false.
  bool RaycastTarget = true;

  /// Adds this graphic's quads for its node rectangle `rect` (node space, canvas units). `tint`
  /// multiplies the colour (a button's state). Nothing is added when the result is transparent.
  virtual void Populate(UIMeshBuilder& builder, const UIRect& rect, Color tint) = 0;

  void CollectInto(UINodeParts& parts) override {
    if (!parts.Visual && IsEnabled()) parts.Visual = this;
  }

 protected:
  Color color = Color::White();

 private:
  friend class UISystem;
  Color buttonTint = Color::White();  // written by a Button that targets this graphic, per pass
  std::uint32_t buttonTintPass = 0;
};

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
  void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }

  EImageType Type = EImageType::AUTO;
  /// Part of the image drawn, 0..1 along FillDirection (a progress bar); 1 draws it whole.
  float FillAmount = 1;
  EFillDirection FillDirection = EFillDirection::LEFT_TO_RIGHT;
  /// Keeps the sprite's aspect inside the rectangle (icons), centred.
  bool PreserveAspect = false;
  /// A vertical gradient: the colour at the top, BottomColor at the bottom.
  bool UseGradient = false;
  Color BottomColor = Color::White();

  void Populate(UIMeshBuilder& builder, const UIRect& rect, Color tint) override;

 private:
  std::shared_ptr<Sprite> sprite;
};

class RawImage : public Graphic {
 public:
  RawImage() = default;
  explicit RawImage(std::shared_ptr<Texture> t) : texture(std::move(t)) {}

  const std::shared_ptr<Texture>& GetTexture() const { return texture; }
  void SetTexture(std::shared_ptr<Texture> t) { texture = std::move(t); }
  /// The part of the texture shown, normalised (v up).
  UIRect UVRect{0, 0, 1, 1};

  void Populate(UIMeshBuilder& builder, const UIRect& rect, Color tint) override;

 private:
  std::shared_ptr<Texture> texture;
};
