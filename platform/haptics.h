// Haptic feedback: the heavy impact pulse of a kick and a ground bounce, behind the player's global
// on/off switch. The application owns one Haptics per scene and game code reaches it through
// scene.TryService<Haptics>() from any frame step. The pulse itself is a HapticsDevice: the desktop
// one counts pulses (there is no motor); the web build plugs in one that calls navigator.vibrate.
#pragma once

#include <memory>
#include <string_view>

class Scene;

/// What makes a pulse felt. Owned by Haptics, called only while haptics are enabled.
class HapticsDevice {
 public:
  virtual ~HapticsDevice() = default;
  /// For the log and diagnostics: "desktop", "web".
  virtual std::string_view Name() const = 0;
  /// One strong, short pulse (on a phone: about 20-40 ms at full strength).
  virtual void HeavyImpact() = 0;
};

/// The desktop's device: no motor, so a pulse is only counted (tests and headless runs observe it).
class DesktopHapticsDevice : public HapticsDevice {
 public:
  std::string_view Name() const override { return "desktop"; }
  void HeavyImpact() override { ++pulses; }
  int PulseCount() const { return pulses; }

 private:
  int pulses = 0;
};

class Haptics {
 public:
  /// Registers itself as the scene's service. Construct after the scene and destroy before it
  /// (declare it after the scene). `device` defaults to the desktop's counting device.
  explicit Haptics(Scene& scene, std::unique_ptr<HapticsDevice> device =
                                     std::make_unique<DesktopHapticsDevice>());
  ~Haptics();
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  static constexpr const char* MissingServiceHint =
      "construct a Haptics service for the scene (app/game_world.cpp does)";

  /// The global switch (the player's "HapticsOn" setting). On by default.
  void SetEnabled(bool enable) { enabled = enable; }
  bool IsEnabled() const { return enabled; }

  /// A heavy impact pulse when enabled; nothing at all when disabled.
  void HeavyImpact();
  /// Pulses handed to the device (none while disabled).
  int PulseCount() const { return pulses; }
  HapticsDevice& Device() { return *device; }

 private:
  Scene& scene;
  std::unique_ptr<HapticsDevice> device;
  int pulses = 0;
  bool enabled = true;
};
