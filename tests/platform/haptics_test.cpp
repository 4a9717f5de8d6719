// The haptics service: the global switch gates every pulse, the device sees only what passes it,
// and the scene's registry finds the service while it lives.
#include "platform/haptics.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/scene.h"

namespace {

TEST(Haptics, PulsesReachTheDeviceOnlyWhileEnabled) {
  Scene scene;
  auto device = std::make_unique<DesktopHapticsDevice>();
  DesktopHapticsDevice& desktop = *device;
  Haptics haptics(scene, std::move(device));
  EXPECT_TRUE(haptics.IsEnabled()) << "on until the player's setting says otherwise";

  haptics.SetEnabled(false);
  haptics.HeavyImpact();
  haptics.HeavyImpact();
  EXPECT_EQ(haptics.PulseCount(), 0);
  EXPECT_EQ(desktop.PulseCount(), 0) << "a disabled switch must not reach the motor at all";

  haptics.SetEnabled(true);
  haptics.HeavyImpact();
  haptics.HeavyImpact();
  haptics.HeavyImpact();
  EXPECT_EQ(haptics.PulseCount(), 3);
  EXPECT_EQ(desktop.PulseCount(), 3);

  haptics.SetEnabled(false);
  haptics.HeavyImpact();
  EXPECT_EQ(desktop.PulseCount(), 3);
}

TEST(Haptics, TheSceneFindsItsServiceWhileItLives) {
  Scene scene;
  EXPECT_EQ(scene.TryService<Haptics>(), nullptr);
  {
    Haptics haptics(scene);
    EXPECT_EQ(scene.TryService<Haptics>(), &haptics);
    EXPECT_EQ(haptics.Device().Name(), "desktop");
  }
  EXPECT_EQ(scene.TryService<Haptics>(), nullptr) << "a destroyed service must not stay registered";
}

}  // namespace
