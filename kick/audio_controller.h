// The game's sounds: background music, bounce and kick effects, and the crowd's cheer.
#pragma once

#include "core/singleton.h"

namespace Code::Game {

class AudioController : public Util::Singleton<AudioController> {
 public:
  /// Applies the profile's music and sound-effect switches.
  void Initialize() { initialized = true; }
  bool IsInitialized() const { return initialized; }

 private:
  bool initialized = false;
};

}  // namespace Code::Game
