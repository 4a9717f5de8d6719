// The touch screen's one finger: the first touch is the finger until it ends, whatever other
// touches do meanwhile.
#include "platform/web/one_finger.h"

#include <gtest/gtest.h>

namespace {

// Each call returns whether the event belonged to the finger, so a caller can ignore the rest.
// Touch 8 is refused in every phase while 7 holds, and stays refused after 7 ends until it starts
// anew.
TEST(OneFinger, OnlyTheFirstTouchPressesMovesAndReleasesUntilItEnds) {
  OneFinger finger;
  EXPECT_TRUE(finger.Start(7, {100, 200}));
  EXPECT_FALSE(finger.Start(8, {500, 600})) << "a second touch is not the finger";
  EXPECT_FALSE(finger.Move(8, {510, 600}));
  EXPECT_FALSE(finger.End(8, {510, 600})) << "its end releases nothing";
  EXPECT_TRUE(finger.Held());
  // The refused calls for touch 8 must not have shifted the stored position either.
  EXPECT_EQ(finger.Position(), (Vector2{100, 200}));

  EXPECT_TRUE(finger.Move(7, {150, 220}));
  EXPECT_EQ(finger.Position(), (Vector2{150, 220}));
  EXPECT_FALSE(finger.Start(8, {500, 600}));  // a touch down again while the first holds
  EXPECT_TRUE(finger.End(7, {160, 230}));
  EXPECT_FALSE(finger.Held());
  EXPECT_FALSE(finger.Move(8, {520, 600})) << "a touch that began meanwhile never takes over";
  EXPECT_FALSE(finger.End(8, {520, 600}));

  EXPECT_TRUE(finger.Start(8, {300, 300})) << "a touch after the finger ended is the new finger";
}

// MouseId has to differ from real touch ids, 0 included. After ReleaseAll the mouse-up still
// arrives, and returning false keeps one press from being released twice.
TEST(OneFinger, TheMouseIsOneMorePointerAndReleaseAllLiftsWhateverIsDown) {
  OneFinger finger;
  EXPECT_TRUE(finger.Start(OneFinger::MouseId, {10, 10}));
  EXPECT_FALSE(finger.Start(0, {20, 20})) << "a touch while the mouse button is down";
  EXPECT_TRUE(finger.ReleaseAll());
  EXPECT_FALSE(finger.Held());
  EXPECT_FALSE(finger.ReleaseAll()) << "nothing left to lift";
  EXPECT_FALSE(finger.End(OneFinger::MouseId, {10, 10})) << "the late mouse-up lifts nothing";
}

}  // namespace
