// The OpenAL output device (OpenAL Soft on Linux, the browser's Web Audio under emscripten): one
// OpenAL source per voice, one buffer per clip, uploaded on the clip's first play. Owned by the
// AudioSystem; the OpenAL headers stay inside the .cpp so nothing else sees them. In a browser the
// audio context may stay suspended until the first touch (autoplay rules); the web build has to
// resume it then.
#pragma once

#include <memory>
#include <string_view>

#include "platform/audio.h"

class OpenAlAudioDevice : public AudioDevice {
 public:
  OpenAlAudioDevice();
  ~OpenAlAudioDevice() override;
  OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
  OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

  /// Opens the default output device and makes its context current; false when there is none.
  bool Open() override;
  std::string_view Name() const override { return "OpenAL"; }
  VoiceId CreateVoice() override;
  void DestroyVoice(VoiceId voice) override;
  void Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetGain(VoiceId voice, float gain) override;
  void SetLooping(VoiceId voice, bool loop) override;
  bool IsPlaying(VoiceId voice) const override;
  /// Frees the buffers of clips that nobody but this device holds any more.
  void Update(double clockSeconds) override;

 private:
  struct State;
  std::unique_ptr<State> state;
};
