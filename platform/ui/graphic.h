// Graphic: the base of what a UI node draws (its colour, and whether the pointer stops on it).
// Image and RawImage derive from it; the UI system calls Populate while it builds the draw list
// (frame step 7), tints it for the button that targets it and hit-tests raycast targets (step 1).
// The UI system keeps the quads a graphic made until its node moves or LookChanged says what it
// draws from changed: each kind compares its own fields, so they may be set directly.
#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/mesh.h"
#include "platform/ui/rect_transform.h"

class Graphic : public Behaviour, public UIPart {
 public:
  Color GetColor() const { return color; }
  void SetColor(Color c) { color = c; }
  float Alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  /// True: the pointer stops here (the event goes to the nearest button, field or scroll view at
  /// or above this node). Images default to true, texts to false.
  bool IsRaycastTarget() const { return raycastTarget; }
  void SetRaycastTarget(bool value);

  /// Adds this graphic's quads for its node rectangle `rect` (node space, canvas units). `tint`
  /// multiplies the colour (a button's state). Nothing is added when the result is transparent.
  virtual void Populate(UIMeshBuilder& builder, const UIRect& rect, Color tint) = 0;
  /// True when what Populate draws from (fields, colour, picture) differs from the last call's;
  /// keeps the current state for the next call. The UI system asks once a frame while the graphic
  /// is shown.
  virtual bool LookChanged() = 0;

  void CollectInto(UINodeParts& parts) override;

 protected:
  Color color = Color::White();
  bool raycastTarget = true;

 private:
  friend class UISystem;
  Color buttonTint = Color::White();  // written by a Button that targets this graphic, per pass
  std::uint32_t buttonTintPass = 0;
};
