// The real game in a window on a virtual display: the frame is really drawn. Judged by regions
// and colours (sky at the top, grass below the horizon, the main menu's tap bar where its layout
// puts it), not by a pixel golden. Runs only with LONGSHOT_DISPLAY_TESTS=1 (the test command sets
// it under xvfb-run).
#include <gtest/gtest.h>

#include "tests/support/game_runs.h"
#include "tests/support/screenshot_support.h"

namespace {

class GameScreenshotTest : public DisplayTest {};

TEST_F(GameScreenshotTest, TheMainMenuOverTheRoadIsDrawn) {
  TempDir dir;
  // A first run creates the profile (and would show the first-coach popup); the second shows the
  // menu.
  ASSERT_EQ(RunGame("--headless --frames 2 --data-dir '" + dir.Path().string() + "'").exitCode, 0);
  WindowRun run;  // no script: the menu as it comes up
  run.Seconds = 2;
  const Picture picture = ShootWindow(dir.Path(), run);
  ASSERT_FALSE(picture.Rgb.empty());

  const Rgb sky =
      Mean(picture, 0.68f, 0.08f, 0.84f, 0.13f);  // between the board button and the gear
  EXPECT_GT(sky.b, sky.r + 40) << "blue sky at the top";
  EXPECT_GT(sky.b, 150);
  const Rgb grass = Mean(picture, 0.05f, 0.40f, 0.30f, 0.55f);
  EXPECT_GT(grass.g, grass.r + 30) << "green road in the lower half";
  EXPECT_GT(grass.g, grass.b + 30);
  // The tap bar: its red centre zone stands in the middle of the screen, about 80% down.
  const Rgb red = Mean(picture, 0.48f, 0.795f, 0.52f, 0.81f);
  EXPECT_GT(red.r, 180) << "the main menu has faded in with its tap bar";
  EXPECT_LT(red.g, 120);
}

}  // namespace
