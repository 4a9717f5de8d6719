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
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (!pixels) {
    if (error) *error = "cannot read " + path.string() + ": " + stbi_failure_reason();
    return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  picture.Width = width;
  picture.Height = height;
  picture.Rgb.resize(rowBytes * height);
  for (int row = 0; row < height; ++row)  // file rows go top-down; pictures bottom-up
    std::memcpy(&picture.Rgb[static_cast<std::size_t>(height - 1 - row) * rowBytes],
                pixels + static_cast<std::size_t>(row) * rowBytes, rowBytes);
  stbi_image_free(pixels);
  return true;
}
