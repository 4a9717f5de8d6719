// Sound: clips of 16-bit PCM, the AudioSource component that plays one clip at a time, the
// AudioDevice interface of the output backends (OpenAL, silent) and the AudioSystem that owns the
// device. The application owns one AudioSystem per scene; it runs in frame step 1 (audio clock,
// volumes) and sources reach it through scene.TryService<AudioSystem>(). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/scene.h"

/// A sound held in memory: interleaved signed 16-bit samples. Shared read-only by every source
/// that plays it (hold it in a shared_ptr); a device may keep an uploaded copy until it closes.
/// Its samples may still be in the making on another thread (Pending): until it is ready the clip
/// counts as empty, and a source asked to play it starts it at the first frame it is ready.
struct AudioClip {
  std::string Name;
  int SampleRate = 22050;  // frames per second
  int Channels = 1;        // 1 = mono, 2 = stereo (left, right interleaved)
  std::vector<std::int16_t> Samples;
  /// Set when another thread writes Samples; that thread touches nothing else of the clip and
  /// makes the future ready when it is done. Not set: the samples are there.
  std::shared_future<void> Pending;

  /// False while Pending is not yet done; Samples must not be read before this is true.
  bool IsReady() const;
  /// Samples per channel (0 while not ready).
  std::size_t FrameCount() const;
  /// Duration in seconds (0 for an invalid clip).
  double Length() const;
  /// Ready, a rate in 8000..192000 Hz, one or two channels, at least one whole frame.
  bool IsValid() const;
};

/// A device's voice: one sound at a time. 0 is no voice.
using VoiceId = std::uint32_t;

/// An output backend. The AudioSystem owns it and is its only caller; every call but Open takes a
/// voice the device made. A clip passed to Play is valid (AudioClip::IsValid).
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  /// Opens the output; false when there is none (no sound card, a CI machine). Called once.
  virtual bool Open() = 0;
  /// For the log and diagnostics: "OpenAL", "silent".
  virtual std::string_view Name() const = 0;
  /// A new, idle voice, or 0 when the device has none left.
  virtual VoiceId CreateVoice() = 0;
  /// Stops the voice and frees it; the id is not used again.
  virtual void DestroyVoice(VoiceId voice) = 0;
  /// Starts `clip` from its first sample, replacing whatever the voice was playing.
  virtual void Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop) = 0;
  virtual void Stop(VoiceId voice) = 0;
  /// Linear gain, 0 (silent) .. 1 (the clip as recorded).
  virtual void SetGain(VoiceId voice, float gain) = 0;
  /// Changes looping of what plays now; a clip no longer looping ends at the end of this pass.
  virtual void SetLooping(VoiceId voice, bool loop) = 0;
  /// True from Play until the clip ends (never, while looping) or Stop.
  virtual bool IsPlaying(VoiceId voice) const = 0;
  /// Once per frame, with the audio clock: seconds of real (unscaled) time since the system began.
  virtual void Update(double clockSeconds) { (void)clockSeconds; }
};

class AudioSystem;

/// Plays one clip at a time on a scene object, like a speaker. Playing replaces what it played;
/// disabling or destroying it stops the sound. Its voice comes from the scene's AudioSystem on
/// first enable (or first Play) and goes back when it is destroyed.
class AudioSource : public Behaviour {
 public:
  ~AudioSource() override;

  std::shared_ptr<AudioClip> Clip;  // what Play starts
  bool Loop = false;                // start again at the end (music)
  float Volume = 1;                 // 0..1, linear; changes apply within a frame
  bool Mute = false;                // silent but still "playing" (the clip runs on)

  /// Starts Clip from the start, replacing what this source was playing. Needs an active,
  /// enabled source and a clip; a scene without an AudioSystem logs a warning once and stays quiet.
  /// A clip not yet ready counts as playing now and reaches the speaker in the first frame step 1
  /// that finds it ready (never waited for).
  void Play();
  /// Stops the sound now; safe when nothing plays.
  void Stop();
  /// True from Play until the clip ends (never, while looping) or Stop.
  bool IsPlaying() const;

  /// Play calls that started a clip (or would have, in a scene without an AudioSystem), and
  /// Stop calls: observable by tests of the game's sound rules.
  int PlayCount() const { return playCount; }
  int StopCount() const { return stopCount; }
  /// The clip the last counted Play started (nullptr before the first).
  const AudioClip* LastPlayedClip() const { return lastPlayed.get(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  /// Acquires a voice from the scene's system if it has none; false without system or voice
  /// (`warn`: log that once).
  bool EnsureVoice(bool warn);
  void ReleaseVoice();
  /// The gain the device should apply now (Mute and Volume).
  float Gain() const;
  /// Frame step 1: hands a sound played before its clip was ready to the device once it is.
  void StartWhenReady();
  void WarnInvalid(const AudioClip& clip) const;

  Handle<AudioSystem> system;
  VoiceId voice = 0;
  std::shared_ptr<const AudioClip> lastPlayed;
  bool waitingForClip = false;  // played while lastPlayed was not ready; the system starts it
  int playCount = 0;
  int stopCount = 0;
  bool warnedNoSystem = false;
  bool warnedNoVoice = false;
};

/// Owns the output device and the voices of the scene's sources. Construct it after the scene and
/// before its content is built (the game's start-up plays music); destroy it before the scene
/// (declare it after the scene). It registers itself as the scene's service and as a stage of
/// frame step 1, so the audio clock is current before behaviours start sounds in step 3.
class AudioSystem : public Object, public FrameStage {
 public:
  /// Plays through `output`, the backend the application chose (none: silence, nothing logged).
  /// When it cannot open, logs "Audio: no output device, running silent" once and plays through
  /// `fallback` (the headless backend, which keeps each clip's timing), or with none given through
  /// a device that drops every sound.
  /// With `openOutputAfterFrames` > 0 the output opens later, on a worker thread, once that many
  /// frames have run (a window's first frames then pay neither for the sound libraries nor for
  /// the sound server); until it is open the scene plays through `fallback`, and what plays then
  /// moves over to the output from its start. (The browser's build, on one thread, opens at once.)
  AudioSystem(Scene& scene, std::unique_ptr<AudioDevice> output,
              std::unique_ptr<AudioDevice> fallback = nullptr, int openOutputAfterFrames = 0);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static constexpr const char* MissingServiceHint =
      "construct an AudioSystem for the scene with the application's audio backend "
      "(app/game_world.cpp does)";

  AudioDevice& Device() { return *device; }
  /// True when no sound reaches a speaker (headless, no output device, or not open yet).
  bool IsSilent() const { return silent; }
  /// Voices held by sources right now.
  std::size_t VoiceCount() const { return voices.size(); }
  /// Seconds of real time the system has run (sum of unscaled frame deltas).
  double Clock() const { return clock; }

  /// Frame step 1: advances the clock, starts the sounds whose clips have become ready and pushes
  /// each source's gain and looping to its voice.
  void RunStage(Scene& scene, float deltaTime) override;

 private:
  friend class AudioSource;
  struct Voice {
    VoiceId Id = 0;
    Handle<AudioSource> Source;
  };
  /// Plays through `fallback`, or through a device that drops every sound.
  void UseFallback(std::unique_ptr<AudioDevice> fallback);
  /// Frame step 1 while an output waits: starts opening it when its frames have run, and takes it
  /// once it is open.
  void OpenOutputWhenDue();
  /// Hands every voice to `output`, restarting what played from its start, and plays through it.
  void MoveVoicesTo(std::unique_ptr<AudioDevice> output);
  VoiceId Acquire(AudioSource& source);
  void Release(VoiceId voice);

  Scene& scene;
  std::unique_ptr<AudioDevice> device;
  std::vector<Voice> voices;
  double clock = 0;
  bool silent = false;
  std::unique_ptr<AudioDevice> waitingOutput;  // the output to open later
  int framesBeforeOpening = 0;
  struct Opening;
  std::unique_ptr<Opening> opening;  // the worker's Open of waitingOutput, once it has begun
};
