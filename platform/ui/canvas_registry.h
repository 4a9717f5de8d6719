// CanvasRegistry: the canvases of one scene that are up (enabled), in the order they came up, and
// the screen size they are laid out for. Owned by the UI system and registered as the scene's
// service; a Canvas adds itself when it is enabled and leaves when it is disabled or destroyed, so
// the canvas and the UI system need not know each other.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

class Canvas;

class CanvasRegistry {
 public:
  static constexpr const char* MissingServiceHint =
      "construct a UISystem for the scene (it owns and registers the canvas registry)";

  explicit CanvasRegistry(const Input& in) : input(&in) {}

  /// Adds `canvas` once; a canvas already up keeps its place.
  void Add(Canvas& canvas) {
    if (Contains(canvas)) return;
    canvases.push_back(&canvas);
    ++version;
  }
  void Remove(Canvas& canvas) {
    if (std::erase(canvases, &canvas) > 0) ++version;
  }
  /// Changes whenever a canvas comes up or goes.
  std::uint64_t Version() const { return version; }
  bool Contains(const Canvas& canvas) const {
    return std::find(canvases.begin(), canvases.end(), &canvas) != canvases.end();
  }
  /// The canvases that are up, in the order they came up.
  const std::vector<Canvas*>& Canvases() const { return canvases; }

  /// The screen's edges that canvases keep out of (their scaler says whether they do).
  ScreenInsets SafeArea() const { return input->SafeArea(); }
  /// The screen the canvases lay out for (pixels, at least 1 x 1): the input's screen size.
  Vector2 ScreenSize() const {
    return {static_cast<float>(std::max(input->ScreenWidth(), 1)),
            static_cast<float>(std::max(input->ScreenHeight(), 1))};
  }

 private:
  const Input* input;
  std::vector<Canvas*> canvases;
  std::uint64_t version = 0;
};
