// The game's sounds, synthesized by our own code at start-up (no sound files): the looping music
// and four effects, mono 16-bit at SoundSampleRate, peak-normalised to about -1 dBFS. The scene's
// assembly makes them once (on a worker thread where it may) and hands them to the
// AudioController; deterministic (same bytes on every run of one build). All five together take
// a few tens of milliseconds on one core.
#pragma once

#include <memory>
#include <string_view>

#include "platform/audio.h"

inline constexpr int SoundSampleRate = 22050;  // Hz; the effects have little above 8 kHz

struct GameSounds {
  std::shared_ptr<AudioClip>
      BGMusic;  // "BGMusic": 15.2 s cheerful tune at 126 bpm, loops seamlessly
  std::shared_ptr<AudioClip> GrassHit;  // "GrassHit": soft thud with a grassy rustle, 0.4 s
  std::shared_ptr<AudioClip> SandHit;   // "SandHit": duller thump with sand hiss, 0.5 s
  std::shared_ptr<AudioClip> Kick;      // "Kick": punchy leather-on-ball kick, 0.35 s
  std::shared_ptr<AudioClip> Cheer;     // "Cheer": crowd cheer swelling and fading, 2.6 s
};

/// All five clips.
GameSounds MakeGameSounds();

/// All five clips at once, their samples made on a worker thread (each clip Pending until then;
/// the same bytes as MakeGameSounds). For start-up on a platform with threads: the first frame
/// does not wait for the music, which starts a frame or two later.
GameSounds MakeGameSoundsInBackground();

/// One clip by its name (the names above); nullptr, with a warning, for a name we do not make.
std::shared_ptr<AudioClip> MakeClip(std::string_view name);
