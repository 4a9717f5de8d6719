// The game's sounds through three sources: background music, kick and bounce effects, cheers.
// Each source plays one clip at a time; effects honour the profile's switch when they start.
// A singleton on the object that carries the three sources.
#pragma once

#include <memory>

#include "core/singleton.h"

struct AudioClip;
class AudioSource;

namespace Code::Game {

class AudioController : public Util::Singleton<AudioController> {
 public:
  // --- scene data ---
  std::shared_ptr<AudioClip> BGMusic;
  std::shared_ptr<AudioClip> GrassHit;
  std::shared_ptr<AudioClip> SandHit;  // carried; nothing plays it
  std::shared_ptr<AudioClip> Kick;
  std::shared_ptr<AudioClip> Cheer;
  AudioSource* BGSource = nullptr;
  AudioSource* BounceEffectSource = nullptr;
  AudioSource* CheerEffectSource = nullptr;

  /// Starts the music when the profile has it on.
  void Initialize();
  void PlayBGMusic();
  void StopBGMusic();
  /// Kick and bounce sounds, when sound effects are on.
  void PlayBounceEffect(const std::shared_ptr<AudioClip>& clip);
  /// Cheers, when sound effects are on.
  void PlayCheerEffect(const std::shared_ptr<AudioClip>& clip);
  /// Stops a cheer whatever the settings.
  void StopCheerEffect();

 private:
  static bool EffectsOn();
};

}  // namespace Code::Game
