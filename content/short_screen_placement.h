// ShortScreenPlacement: a few interface nodes that take other positions (and sizes) while their
// canvas is short. A 3:4 tablet keeps the interface at full width, so its canvas is only about 1440
// units tall and the footballer stands where a 9:16 layout puts its bottom controls; the builders
// give such nodes a second position for short canvases. Checked every frame, so a resized window
// changes the placement too.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

class Canvas;
class RectTransform;

class ShortScreenPlacement : public Behaviour {
 public:
  /// A canvas shorter than this (canvas units) is short: between 3:4 (1440) and 9:16 (1920).
  static constexpr float ShortBelow = 1700;

  /// The short canvas the short positions are given for (3:4).
  static constexpr float ShortHeight = 1440;

  struct Place {
    RectTransform* Node = nullptr;
    Vector2 Usual;   // anchored position on 9:16 and taller canvases
    Vector2 Short;   // anchored position on a canvas ShortHeight tall
    float Rise = 0;  // on other short canvases: units up per unit of height above ShortHeight
    Vector3 UsualScale = Vector3::One();
    Vector3 ShortScale = Vector3::One();
  };
  std::vector<Place> Places;

  /// Adds `node` with its current anchored position and scale as the usual ones.
  void Add(RectTransform& node, Vector2 shortPosition, float rise = 0, float shortScale = 1);

  void LateUpdate() override;

 private:
  /// The canvas above, found once (a search of the parents' components is no step for every
  /// frame).
  const Canvas* FindCanvas();
  Handle<Canvas> canvas;
  float appliedHeight = -1;
};
