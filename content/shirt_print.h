// The lettering on the back of a footballer's shirt: a thin patch curved round the torso's back,
// bound to the "Torso" pivot so it follows every pose, showing a ShirtLettering's picture. Built
// once with the footballer (content code); the character menu writes the texts.
#pragma once

#include "platform/math.h"

class GameObject;
class Scene;
class ShirtLettering;

struct ShirtPrintDef {
  const char* Name = "ShirtPrint";
  float Height = 0.27f;        // metres above the hip pivot, centre of the patch
  Vector2 Size{0.22f, 0.17f};  // metres across the back and up
  float HalfWidth = 0.23f;     // the torso's half-width and half-depth at that height (its
  float HalfDepth = 0.14f;     // shirt's cross-section)
  int PixelsWide = 272, PixelsHigh = 204;
  float LetterHeight = 0.8f;  // share of the patch height
};

/// Adds the patch to `footballer` (a direct child on the default layer, so the look switching
/// leaves it alone) and returns its lettering; null when the footballer has no torso.
ShirtLettering* BuildShirtPrint(Scene& scene, GameObject& footballer, const ShirtPrintDef& def);
