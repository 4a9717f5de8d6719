// The game's sounds, synthesized by our own code at start-up (no sound files): the looping music
// and four effects, mono 16-bit at SoundSampleRate, peak-normalised to about -1 dBFS. The scene's
// assembly makes them once and hands them to the AudioController: at once (tests), on a worker
// thread (the desktop) or a piece a frame after the first frame (the browser, which has no
// threads). Deterministic: the same bytes on every run of one build, however they are made. All
// five together take a few tens of milliseconds on one core.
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

/// All five clips at once, each Pending until one worker thread has made their samples (the same
/// bytes as MakeGameSounds); the thread starts with Start(). A worker let go before it started
/// lets its clips go ready and empty (never played).
class SoundWorker {
 public:
  SoundWorker();
  ~SoundWorker();
  SoundWorker(const SoundWorker&) = delete;
  SoundWorker& operator=(const SoundWorker&) = delete;

  const GameSounds& Sounds() const { return sounds; }
  /// Starts the thread; later calls do nothing.
  void Start();

 private:
  GameSounds sounds;
  struct Promise;
  std::unique_ptr<Promise> made;  // until Start hands it to the thread
};

/// A SoundWorker started at once.
GameSounds MakeGameSoundsInBackground();

/// How the scene's assembly makes the sounds.
enum class ESoundMaking {
  AtOnce,      // before the scene is built: every clip ready from the first frame
  OnAWorker,   // a SoundWorker started after the second frame (SoundWorkerStarter)
  OverFrames,  // a SoundWorkshop, a piece a frame from the second frame on
};

/// Starts a worker once the scene's first two frames are drawn, then switches itself off: on a
/// platform with threads the start-up does not share its cores with the sounds, and the music
/// starts a few frames in.
class SoundWorkerStarter : public Behaviour {
 public:
  std::unique_ptr<SoundWorker> Worker;
  void Update() override;

 private:
  int frames = 0;
};

/// The five clips made a piece at a time, for a platform without threads: each clip is Pending
/// until its last piece is made. The music comes first (a bar a piece, then the finish), then the
/// effects in the order a shot needs them (Kick, GrassHit, SandHit one piece each, the Cheer's
/// voices a quarter a piece and then its mix): about a millisecond or two a piece here. The
/// same bytes as MakeGameSounds. A clip whose workshop goes before it is made counts as ready and
/// empty (never played).
class SoundWorkshop {
 public:
  SoundWorkshop();
  ~SoundWorkshop();
  SoundWorkshop(const SoundWorkshop&) = delete;
  SoundWorkshop& operator=(const SoundWorkshop&) = delete;

  const GameSounds& Sounds() const { return sounds; }
  /// Makes the next piece (a few milliseconds of work); false when every clip was made already.
  bool MakeNextPiece();
  bool Done() const;

 private:
  struct Work;
  std::unique_ptr<Work> work;
  GameSounds sounds;
};

/// Runs a workshop a piece a frame from the scene's second frame, then lets it go and switches
/// itself off.
class SoundWorkshopRunner : public Behaviour {
 public:
  std::unique_ptr<SoundWorkshop> Workshop;
  void Update() override;

 private:
  int frames = 0;
};

/// One clip by its name (the names above); nullptr, with a warning, for a name we do not make.
std::shared_ptr<AudioClip> MakeClip(std::string_view name);
