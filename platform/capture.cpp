/*
 * Copies a screen rectangle from the renderer into a Picture, which stays empty on either logged
 * failure.
 */
#include "platform/capture.h"

#include "platform/log.h"
#include "platform/render.h"

bool ScreenCapture::Read(Renderer& renderer, int x, int y, int width, int height,
                         Picture& picture) {
  picture = {};
  if (width <= 0 || height <= 0) {
    Debug::LogError("Screen capture: empty rectangle " + std::to_string(width) + "x" +
                    std::to_string(height));
    return false;
  }
  if (!renderer.ReadPixels(x, y, width, height, picture.Rgb)) {
    Debug::LogError(
        "Screen capture: the renderer has no pixels to read (headless, or nothing drawn yet)");
    // The renderer fills this buffer directly, so clear anything a failed read left, matching the
    // 0 x 0 size.
    picture.Rgb.clear();
    return false;
  }
  picture.Width = width;
  picture.Height = height;
  return true;
}
