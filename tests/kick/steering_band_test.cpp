// The steering band follows the screen: after a phone turns or a window is resized, the middle
// third of the new width steers and its outer thirds hold the input, as at start-up.
#include <gtest/gtest.h>

#include "kick/player_input_controller.h"
#include "tests/test_support.h"

using namespace Code::Game;

namespace {

TEST(SteeringBandTest, TheBandIsTakenAgainWhenTheScreenWidthChanges) {
  TempDir dir;
  GameSceneFixture game{dir.Path()};
  game.input.SetScreenSize(1080, 1920);
  game.RunFrames(2);
  PlayerInputController& steering = PlayerInputController::Instance();
  steering.Reset();
  steering.TakeInput = true;

  struct Case {
    int width;
    int height;
    float x;  // the finger, in pixels
    float input;
    const char* what;
  };
  // Each case follows the one before: an outer-third finger keeps the last input.
  for (const Case c : {
           Case{1080, 1920, 648, 0.8f, "portrait: 0.6 of the width"},
           Case{1920, 1080, 1120, 0.75f, "turned: the new band is 640-1280"},
           Case{1920, 1080, 500, 0.75f, "turned: 500 is in the new left third, so no change"},
           Case{1920, 1080, 800, 0.25f, "turned: 800 is inside the new band"},
           Case{1080, 1920, 500, 0.3888889f, "turned back: the portrait band again"},
           Case{540, 960, 300, 0.6666667f, "a smaller window: the band is 180-360"},
       }) {
    game.input.SetScreenSize(c.width, c.height);
    game.input.SetPointer(true, {c.x, 400});
    game.RunFrames(1);  // the frame step samples the finger while steering is live
    EXPECT_NEAR(steering.input, c.input, 1e-4) << c.what;
  }
  game.input.SetPointer(false, {0, 0});
}

}  // namespace
