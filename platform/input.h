// The one finger: the primary pointer's state for this frame, and the screen's size. Owned by the
// application; filled in frame step 1 by the window (mouse) or by a script, read by the UI's event
// routing and by steering. Positions are screen pixels with the origin at the bottom left.
#pragma once

#include <string>

#include "platform/math.h"

class Input {
 public:
  bool PointerHeld() const { return held; }
  /// Went down / came up during this frame.
  bool PointerDown() const { return down; }
  bool PointerUp() const { return up; }
  Vector2 PointerPosition() const { return position; }
  int ScreenWidth() const { return screenWidth; }
  int ScreenHeight() const { return screenHeight; }
  float Aspect() const {
    return screenHeight > 0 ? static_cast<float>(screenWidth) / screenHeight : 1.0f;
  }
  /// UTF-8 text typed during this frame, and whether backspace was pressed (for text inputs).
  const std::string& TypedText() const { return typed; }
  int Backspaces() const { return backspaces; }

  // --- written by the source of input (window backend or script), once per frame ---
  /// Clears the per-frame edges; call first in frame step 1.
  void BeginFrame() {
    down = up = false;
    typed.clear();
    backspaces = 0;
  }
  void SetPointer(bool isHeld, Vector2 pixels) {
    if (isHeld && !held) down = true;
    if (!isHeld && held) up = true;
    held = isHeld;
    position = pixels;
  }
  void SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
  }
  void AddTypedText(const std::string& utf8) { typed += utf8; }
  void AddBackspace() { ++backspaces; }

 private:
  bool held = false, down = false, up = false;
  Vector2 position;
  int screenWidth = 1080, screenHeight = 1920;
  std::string typed;
  int backspaces = 0;
};
