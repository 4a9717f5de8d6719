/*
 * Simulates playback by comparing times with the clock value last given to Update. Play stamps a
 * start and an end on the voice and IsPlaying tests them, so no step has to run when a clip ends.
 * Voices are looked up by id; an unknown id is ignored, or answered with false, null or zero.
 */
#include "platform/headless/silent_audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

VoiceId SilentAudioDevice::CreateVoice() {
  Voice voice;
  voice.Id = nextId++;
  voices.push_back(std::move(voice));
  return voices.back().Id;
}

void SilentAudioDevice::DestroyVoice(VoiceId voice) {
  const auto it =
      std::find_if(voices.begin(), voices.end(), [&](const Voice& v) { return v.Id == voice; });
  if (it == voices.end()) return;
  // Recorded before the erase, while the voice's clip name can still be read.
  Record(EAudioEvent::RELEASE, *it);
  voices.erase(it);
}

void SilentAudioDevice::Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip,
                             bool loop) {
  Voice* v = Find(voice);
  if (!v || !clip) return;
  v->Clip = clip;
  v->Start = now;
  v->End = now + clip->Length();
  v->Loop = loop;
  v->Active = true;
  Record(EAudioEvent::PLAY, *v);
}

void SilentAudioDevice::Stop(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v) return;
  Record(EAudioEvent::STOP, *v);
  v->Active = false;
}

void SilentAudioDevice::SetGain(VoiceId voice, float gain) {
  if (Voice* v = Find(voice)) v->Gain = gain;
}

void SilentAudioDevice::SetLooping(VoiceId voice, bool loop) {
  Voice* v = Find(voice);
  if (!v || v->Loop == loop) return;
  if (v->Loop && v->Clip && v->Active) {
    // Looping ends: the pass under way finishes, like a real source reaching its buffer's end.
    const double length = v->Clip->Length();
    // Counts the passes begun so far: a 2 s clip started at 10 and unlooped at 15 gives ceil(2.5)
    // = 3, so it ends at 16. At the very start the count is 0 and is raised to one pass.
    const double passes = length > 0 ? std::ceil((now - v->Start) / length) : 0;
    v->End = v->Start + std::max(passes, 1.0) * length;
  }
  v->Loop = loop;
}

bool SilentAudioDevice::IsPlaying(VoiceId voice) const {
  const Voice* v = Find(voice);
  // Active stays true after a natural end, so the clock decides; at exactly End the voice no
  // longer plays.
  return v && v->Active && v->Clip && (v->Loop || now < v->End);
}

const AudioClip* SilentAudioDevice::PlayingClip(VoiceId voice) const {
  return IsPlaying(voice) ? Find(voice)->Clip.get() : nullptr;
}

float SilentAudioDevice::Gain(VoiceId voice) const {
  const Voice* v = Find(voice);
  return v ? v->Gain : 0.0f;
}

int SilentAudioDevice::CountEvents(EAudioEvent kind, std::string_view clip) const {
  return static_cast<int>(
      std::count_if(events.begin(), events.end(),
                    [&](const AudioEventRecord& e) { return e.Kind == kind && e.Clip == clip; }));
}

// The pointer holds only until a voice is created or destroyed, as either can move the vector's
// elements.
SilentAudioDevice::Voice* SilentAudioDevice::Find(VoiceId voice) {
  for (Voice& v : voices)
    if (v.Id == voice) return &v;
  return nullptr;
}

const SilentAudioDevice::Voice* SilentAudioDevice::Find(VoiceId voice) const {
  for (const Voice& v : voices)
    if (v.Id == voice) return &v;
  return nullptr;
}

void SilentAudioDevice::Record(EAudioEvent kind, const Voice& voice) {
  // At 1024 records the oldest 512 go before the new one is added.
  if (events.size() >= MaxEvents) events.erase(events.begin(), events.begin() + MaxEvents / 2);
  events.push_back({kind, voice.Id, voice.Clip ? voice.Clip->Name : std::string(), now});
}
