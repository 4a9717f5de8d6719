// The real game in a window on a virtual display: the frame is really drawn. Judged by regions
// and colours (sky at the top, grass below the horizon, the main menu's tap bar where its layout
// puts it), not by a pixel golden. Runs only with LONGSHOT_DISPLAY_TESTS=1 (the test command sets
// it under xvfb-run).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/capture.h"
#include "tests/test_support.h"

namespace {

struct Rgb {
  int r, g, b;
};

/// The mean colour of a box given in fractions of the picture (y from the top).
Rgb Mean(const Picture& p, float x0, float y0, float x1, float y1) {
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = static_cast<int>(y0 * p.Height); y < static_cast<int>(y1 * p.Height); ++y)
    for (int x = static_cast<int>(x0 * p.Width); x < static_cast<int>(x1 * p.Width); ++x) {
      const int row = p.Height - 1 - y;  // pictures keep their rows from the bottom up
      const std::uint8_t* px = &p.Rgb[(static_cast<std::size_t>(row) * p.Width + x) * 3];
      r += px[0];
      g += px[1];
      b += px[2];
      ++n;
    }
  return n ? Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)}
           : Rgb{0, 0, 0};
}

TEST(GameScreenshotTest, TheMainMenuOverTheRoadIsDrawn) {
  if (!std::getenv("LONGSHOT_DISPLAY_TESTS"))
    GTEST_SKIP() << "needs a display: set LONGSHOT_DISPLAY_TESTS=1";
  TempDir dir;
  const auto shot = dir.Path() / "menu.png";
  // A first run creates the profile (and would show the first-coach popup); the second shows the
  // menu.
  const std::string first = std::string(LONGSHOT_BINARY) + " --headless --frames 2 --data-dir '" +
                            dir.Path().string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(first.c_str()), 0);
  const std::string command = std::string(LONGSHOT_BINARY) + " --data-dir '" + dir.Path().string() +
                              "' --seconds 2 --fixed-dt 0.0166667 --window 540x960 --screenshot '" +
                              shot.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Picture picture;
  std::string error;
  ASSERT_TRUE(ReadPng(shot, picture, &error)) << error;
  ASSERT_EQ(picture.Width, 540);
  ASSERT_EQ(picture.Height, 960);

  const Rgb sky =
      Mean(picture, 0.50f, 0.08f, 0.80f, 0.13f);  // between the player card and the gear
  EXPECT_GT(sky.b, sky.r + 40) << "blue sky at the top";
  EXPECT_GT(sky.b, 150);
  const Rgb grass = Mean(picture, 0.05f, 0.40f, 0.30f, 0.55f);
  EXPECT_GT(grass.g, grass.r + 30) << "green road in the lower half";
  EXPECT_GT(grass.g, grass.b + 30);
  // The tap bar: its red centre zone stands in the middle of the screen, about 73% down.
  const Rgb red = Mean(picture, 0.48f, 0.725f, 0.52f, 0.74f);
  EXPECT_GT(red.r, 180) << "the main menu has faded in with its tap bar";
  EXPECT_LT(red.g, 120);
}

}  // namespace
