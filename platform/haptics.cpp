/*
 * Ties the object to its scene's service slot for its lifetime, and counts each enabled pulse
 * before passing it on.
 */
#include "platform/haptics.h"

#include <cassert>

#include "platform/scene.h"

Haptics::Haptics(Scene& s, std::unique_ptr<HapticsDevice> d) : scene(s), device(std::move(d)) {
  assert(device && "Haptics needs a device; leave the argument out for the desktop one");
  assert(!scene.TryService<Haptics>() &&
         "The scene has a Haptics service already; make one per scene");
  scene.SetService<Haptics>(this);
}

Haptics::~Haptics() {
  // Clears the slot only while it still holds this object.
  if (scene.TryService<Haptics>() == this) scene.SetService<Haptics>(nullptr);
}

void Haptics::HeavyImpact() {
  if (!enabled) return;
  ++pulses;
  device->HeavyImpact();
}
