// The shirt lettering's outline: the largest coverage within a disc round each pixel.
#include "customisation/shirt_lettering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

/// The definition itself: every pixel of the disc tested.
std::vector<float> EveryPixelOfTheDisc(const std::vector<float>& values, int width, int height,
                                       int radius) {
  // Starting from 0 is exact because coverage is never negative, so samples skipped beyond the
  // image count as blank.
  std::vector<float> out(values.size(), 0.0f);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          const int sx = x + dx, sy = y + dy;
          // Squared lengths keep the test in whole numbers, and radius 0 lets only the pixel
          // itself through.
          if (sx < 0 || sx >= width || sy < 0 || sy >= height ||
              dx * dx + dy * dy > radius * radius)
            continue;
          float& cell = out[static_cast<std::size_t>(y * width + x)];
          cell = std::max(cell, values[static_cast<std::size_t>(sy * width + sx)]);
        }
  return out;
}

}  // namespace

TEST(DiscMaximumTest, MatchesTestingEveryPixelOfTheDisc) {
  // Unequal sides make a swapped width and height show up.
  const int width = 37, height = 23;
  // Sparse blobs of mixed strength, one on a corner and one on an edge, so the disc is cut off.
  std::vector<float> values(static_cast<std::size_t>(width * height), 0.0f);
  // A fixed seed gives the same picture on every run.
  std::uint32_t state = 12345;
  for (float& v : values) {
    state = state * 1664525u + 1013904223u;
    // The top byte is below 20 in about 8% of draws; the next two bits of arithmetic turn another
    // byte into a strength from 0 to 1.
    if ((state >> 24) < 20) v = static_cast<float>((state >> 8) & 255) / 255.0f;
  }
  values[0] = 1;
  values[static_cast<std::size_t>(width * (height / 2) + width - 1)] = 0.7f;
  // Radius 12 overshoots both top and bottom even from the middle row, 11 of 0 to 22.
  for (int radius : {0, 1, 2, 3, 4, 5, 8, 12}) {
    SCOPED_TRACE(radius);
    // Exact comparison is fair, since a maximum picks an input value and computes no new one.
    EXPECT_EQ(DiscMaximum(values, width, height, radius),
              EveryPixelOfTheDisc(values, width, height, radius));
  }
}

TEST(DiscMaximumTest, OnePointGrowsIntoARoundDiscNotASquare) {
  const int size = 21, radius = 8;
  std::vector<float> values(static_cast<std::size_t>(size * size), 0.0f);
  values[static_cast<std::size_t>(10 * size + 10)] = 1;
  const std::vector<float> out = DiscMaximum(values, size, size, radius);
  const auto at = [&](int x, int y) { return out[static_cast<std::size_t>(y * size + x)]; };
  EXPECT_EQ(at(10 + radius, 10), 1);
  // 9 * 9 = 81 is more than 64.
  EXPECT_EQ(at(10 + radius + 1, 10), 0);
  EXPECT_EQ(at(10 + 5, 10 + 6), 1) << "25 + 36 <= 64";
  EXPECT_EQ(at(10 + 6, 10 + 6), 0) << "a corner of the square is outside";
}

TEST(DiscMaximumTest, EmptyOrMismatchedInputGivesZeros) {
  EXPECT_EQ(DiscMaximum(std::vector<float>(12, 0.0f), 4, 3, 2), std::vector<float>(12, 0.0f));
  // Five values cannot fill 4 x 3 pixels; the result keeps the input's length, not the image's.
  EXPECT_EQ(DiscMaximum(std::vector<float>(5, 1.0f), 4, 3, 2), std::vector<float>(5, 0.0f));
}
