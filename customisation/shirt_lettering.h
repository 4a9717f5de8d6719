// Lettering printed on the back of the footballer's shirt: the back name or the back number. Each
// is a texture drawn from its text with the game's font and shown on a thin curved patch that
// follows the torso (content code makes the patch). Redrawn only when the text changes (the
// character menu's inputs, on each typed character); main thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/texture.h"

class ShirtLettering : public Behaviour {
 public:
  /// The picture on the patch; made by content code at the patch's pixel size.
  std::shared_ptr<Texture> Picture;
  Color Ink = Color::White();
  Color Outline{0, 0, 0, 0.55f};
  /// Letter height as a share of the picture's height (the text shrinks to fit its width).
  float LetterHeight = 0.8f;

  const std::string& GetText() const { return text; }
  /// Draws `value` centred on the picture (empty: a clear picture).
  void SetText(std::string_view value);
  /// How many times the picture was drawn (diagnostics and tests).
  int Draws() const { return draws; }
  /// Pixels of the picture that carry ink (alpha above a half).
  int InkedPixels() const;

 private:
  void Draw();
  std::string text;
  int draws = 0;
};

/// For each pixel of a `width` x `height` grid (rows in order), the largest of `values` within
/// `radius` pixels of it (a disc: dx * dx + dy * dy <= radius * radius): the lettering's outline.
/// One pass along the rows per half-width and one down the columns, so its cost grows with the
/// radius, not with its square.
std::vector<float> DiscMaximum(const std::vector<float>& values, int width, int height, int radius);
