/*
 * Plays clips through OpenAL, with voice ids mapped to sources and clips to uploaded buffers, both
 * held in a private State. Open has to succeed before a voice is made, since the al calls act on
 * the context it makes current. Play finds or uploads the clip's buffer and attaches it to the
 * voice's source; Update later deletes buffers that no voice has bound and nobody outside holds.
 * Calls with an unknown voice id do nothing, and IsPlaying then answers false.
 */
#include "platform/openal/openal_audio_device.h"

#include <AL/al.h>   // sources, buffers
#include <AL/alc.h>  // device and context

#include <algorithm>
#include <string>
#include <vector>

#include "platform/log.h"

struct OpenAlAudioDevice::State {
  struct Voice {
    VoiceId Id = 0;
    ALuint Source = 0;
    const AudioClip* Bound = nullptr;  // the clip whose buffer is attached, if any
  };
  struct Buffer {
    std::shared_ptr<const AudioClip> Clip;  // kept so the key's address cannot be reused
    ALuint Name = 0;
  };

  ALCdevice* Device = nullptr;
  ALCcontext* Context = nullptr;
  std::vector<Voice> Voices;
  std::vector<Buffer> Buffers;  // a handful of clips: a linear search beats a map
  // Starts at 1 because 0 is CreateVoice's failure result, and only counts up, so the id of a
  // destroyed voice finds nothing instead of reaching a newer voice.
  VoiceId NextId = 1;
  bool WarnedBufferFailure = false;

  // The pointer goes stale once Voices grows or shrinks, so callers use it within one call and
  // keep the id instead.
  Voice* Find(VoiceId id) {
    for (Voice& v : Voices)
      if (v.Id == id) return &v;
    return nullptr;
  }
  const Voice* Find(VoiceId id) const { return const_cast<State*>(this)->Find(id); }

  /// The clip's buffer, uploaded on first use; 0 when OpenAL refuses it (logged once).
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    for (const Buffer& b : Buffers)
      if (b.Clip.get() == clip.get()) return b.Name;
    alGetError();  // clear a stale error so the check below is about this upload
    ALuint name = 0;
    alGenBuffers(1, &name);
    const ALenum format = clip->Channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The size is in bytes: 1000 stereo frames of 16-bit samples give 1000 * 2 * 2 = 4000.
    const auto bytes =
        static_cast<ALsizei>(clip->FrameCount() * clip->Channels * sizeof(std::int16_t));
    if (alGetError() == AL_NO_ERROR)
      alBufferData(name, format, clip->Samples.data(), bytes, clip->SampleRate);
    if (alGetError() != AL_NO_ERROR) {
      if (alIsBuffer(name)) alDeleteBuffers(1, &name);
      if (!WarnedBufferFailure)
        Debug::LogWarning("Audio: OpenAL could not take the clip \"" + clip->Name +
                          "\"; it stays silent");
      WarnedBufferFailure = true;
      return 0;
    }
    Buffers.push_back({clip, name});
    return name;
  }
};

OpenAlAudioDevice::OpenAlAudioDevice() : state(std::make_unique<State>()) {}

OpenAlAudioDevice::~OpenAlAudioDevice() {
  // Sources go first: OpenAL refuses to delete a buffer still attached to a source, and both
  // deletions need the context that is destroyed below.
  for (const State::Voice& v : state->Voices) {
    alSourceStop(v.Source);
    alSourcei(v.Source, AL_BUFFER, 0);
    alDeleteSources(1, &v.Source);
  }
  for (const State::Buffer& b : state->Buffers) alDeleteBuffers(1, &b.Name);
  if (state->Context) {
    if (alcGetCurrentContext() == state->Context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(state->Context);
  }
  if (state->Device) alcCloseDevice(state->Device);
}

bool OpenAlAudioDevice::Open() {
  state->Device = alcOpenDevice(nullptr);  // the system's default output
  if (!state->Device) return false;
  state->Context = alcCreateContext(state->Device, nullptr);
  if (!state->Context || alcMakeContextCurrent(state->Context) != ALC_TRUE) {
    // Undo the partial open and null both handles, so the destructor has nothing left to release.
    if (state->Context) alcDestroyContext(state->Context);
    alcCloseDevice(state->Device);
    state->Context = nullptr;
    state->Device = nullptr;
    return false;
  }
  return true;
}

VoiceId OpenAlAudioDevice::CreateVoice() {
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;  // out of sources: the caller logs and stays quiet
  // Sounds of this game are not placed in space: relative to the listener, at its position.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0, 0, 0);
  state->Voices.push_back({state->NextId++, source, nullptr});
  return state->Voices.back().Id;
}

void OpenAlAudioDevice::DestroyVoice(VoiceId voice) {
  auto& voices = state->Voices;
  const auto it = std::find_if(voices.begin(), voices.end(),
                               [&](const State::Voice& v) { return v.Id == voice; });
  if (it == voices.end()) return;
  alSourceStop(it->Source);
  alSourcei(it->Source, AL_BUFFER, 0);
  alDeleteSources(1, &it->Source);
  voices.erase(it);
}

void OpenAlAudioDevice::Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip,
                             bool loop) {
  State::Voice* v = state->Find(voice);
  if (!v || !clip) return;
  const ALuint buffer = state->BufferFor(clip);
  alSourceStop(v->Source);  // a buffer can only change on a stopped source
  alSourcei(v->Source, AL_BUFFER, static_cast<ALint>(buffer));
  // With buffer 0 the line above has detached the old clip, so Bound is cleared too and no longer
  // keeps that clip's buffer from being freed.
  v->Bound = buffer ? clip.get() : nullptr;
  if (!buffer) return;
  alSourcei(v->Source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(v->Source);
}

void OpenAlAudioDevice::Stop(VoiceId voice) {
  // Bound stays set: the stopped source still has its buffer attached, so the clip remains
  // uploaded until this voice plays another or is destroyed.
  if (State::Voice* v = state->Find(voice)) alSourceStop(v->Source);
}

void OpenAlAudioDevice::SetGain(VoiceId voice, float gain) {
  if (State::Voice* v = state->Find(voice))
    alSourcef(v->Source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

void OpenAlAudioDevice::SetLooping(VoiceId voice, bool loop) {
  if (State::Voice* v = state->Find(voice))
    alSourcei(v->Source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

bool OpenAlAudioDevice::IsPlaying(VoiceId voice) const {
  const State::Voice* v = state->Find(voice);
  if (!v) return false;
  ALint playState = AL_STOPPED;
  alGetSourcei(v->Source, AL_SOURCE_STATE, &playState);
  return playState == AL_PLAYING;
}

void OpenAlAudioDevice::Update(double) {
  auto& buffers = state->Buffers;
  for (auto it = buffers.begin(); it != buffers.end();) {
    const bool bound =
        std::any_of(state->Voices.begin(), state->Voices.end(),
                    [&](const State::Voice& v) { return v.Bound == it->Clip.get(); });
    // A use count of 1 means the pointer held here is the last one. The bound check is still
    // needed, because a voice holds a plain pointer that does not count, and OpenAL will not
    // delete an attached buffer.
    if (it->Clip.use_count() == 1 && !bound) {
      alDeleteBuffers(1, &it->Name);
      it = buffers.erase(it);
    } else {
      ++it;
    }
  }
}
