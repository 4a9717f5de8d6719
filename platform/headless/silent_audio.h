// The silent audio device: plays nothing but keeps the state a real device would have, so headless
// runs and tests can see what was played and when it ended. A clip "plays" for its length on the
// audio clock (AudioSystem::Clock, advanced in frame step 1). Owned by the AudioSystem.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

enum class EAudioEvent { PLAY, STOP, RELEASE };

/// One call the device received, with the clip the voice held then (empty for none).
struct AudioEventRecord {
  EAudioEvent Kind = EAudioEvent::PLAY;
  VoiceId Voice = 0;
  std::string Clip;
  double Time = 0;  // audio clock, seconds
};

class SilentAudioDevice : public AudioDevice {
 public:
  /// The newest events kept; older ones are dropped in halves so a long run stays bounded.
  static constexpr std::size_t MaxEvents = 1024;

  bool Open() override { return true; }
  std::string_view Name() const override { return "silent"; }
  VoiceId CreateVoice() override;
  void DestroyVoice(VoiceId voice) override;
  void Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetGain(VoiceId voice, float gain) override;
  void SetLooping(VoiceId voice, bool loop) override;
  bool IsPlaying(VoiceId voice) const override;
  void Update(double clockSeconds) override { now = clockSeconds; }

  /// Live voices.
  std::size_t VoiceCount() const { return voices.size(); }
  /// The clip the voice plays now, or nullptr (idle, ended, stopped or unknown voice).
  const AudioClip* PlayingClip(VoiceId voice) const;
  /// The voice's gain as last set (0 for an unknown voice).
  float Gain(VoiceId voice) const;
  const std::vector<AudioEventRecord>& Events() const { return events; }
  /// Events of `kind` for clips named `clip`.
  int CountEvents(EAudioEvent kind, std::string_view clip) const;
  double Now() const { return now; }

 private:
  struct Voice {
    VoiceId Id = 0;
    std::shared_ptr<const AudioClip> Clip;
    double Start = 0;  // audio clock at Play
    double End = 0;    // when a non-looping play ends
    float Gain = 1;
    bool Loop = false;
    bool Active = false;  // between Play and Stop
  };
  Voice* Find(VoiceId voice);
  const Voice* Find(VoiceId voice) const;
  void Record(EAudioEvent kind, const Voice& voice);

  std::vector<Voice> voices;
  std::vector<AudioEventRecord> events;
  double now = 0;
  VoiceId nextId = 1;
};
