// PNG decoding with stb_image (PNG only; the one place that compiles its implementation), for
// screenshot checks in tests and tools.
#include <cstring>

#include "platform/capture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

bool ReadPng(const std::filesystem::path& path, Picture& picture, std::string* error) {
  picture = {};
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!pixels) {
    if (error) *error = "cannot read " + path.string() + ": " + stbi_failure_reason();
    return false;
  }
  const bool alpha = channels == 2 || channels == 4;  // grey or colour, with alpha
  picture.Width = width;
  picture.Height = height;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  picture.Rgb.resize(count * 3);
  if (alpha) picture.Alpha.resize(count);
  for (int row = 0; row < height; ++row)  // file rows go top-down; pictures bottom-up
    for (int x = 0; x < width; ++x) {
      const unsigned char* from = pixels + (static_cast<std::size_t>(row) * width + x) * 4;
      const std::size_t to = static_cast<std::size_t>(height - 1 - row) * width + x;
      std::memcpy(&picture.Rgb[to * 3], from, 3);
      if (alpha) picture.Alpha[to] = from[3];
    }
  stbi_image_free(pixels);
  return true;
}
