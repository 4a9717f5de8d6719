// Lettering printed on the back of the footballer's shirt: the back name or the back number. Each
// is a texture drawn from its text with the game's font and shown on a thin curved patch that
// follows the torso (content code makes the patch). Redrawn only when the text changes (the
// character menu's inputs, on each typed character); main thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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
