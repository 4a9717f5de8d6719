// Screen capture and PNG files: read the frame just drawn into a 24-bit RGB picture, and write a
// picture as a PNG file (replacing any earlier one atomically). Used by sharing the player card and
// by --screenshot, from an end-of-frame wait (frame step 8), after the renderer has drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class Renderer;

/// A picture of Width x Height pixels, 3 bytes (red, green, blue) each, rows from the bottom up as
/// the screen is read.
struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;
  /// One byte a pixel in the same order, 255 opaque; empty for an opaque picture (the screen's).
  std::vector<std::uint8_t> Alpha;
};

namespace ScreenCapture {
/// Reads the screen rectangle (pixels, origin bottom left) into `picture`. False, with an error
/// logged, when the renderer cannot read (headless) or the rectangle is empty.
bool Read(Renderer& renderer, int x, int y, int width, int height, Picture& picture);
}  // namespace ScreenCapture

/// Encodes `picture` as PNG (rows flipped so the file reads top-down; with its alpha when it has
/// one) and writes it to `path`
/// through a temporary file in the same folder renamed over the old one, so a reader sees the old
/// or the new file, never a part. False with the reason in `error` (when given) on failure.
bool WritePng(const Picture& picture, const std::filesystem::path& path,
              std::string* error = nullptr);
/// Reads a PNG file into `picture` as RGB rows from the bottom up, and its alpha when the file has
/// one (the inverse of WritePng), for tests and tools that check pictures. False with the reason
/// in `error` on failure.
bool ReadPng(const std::filesystem::path& path, Picture& picture, std::string* error = nullptr);
