/*
 * Plays clips through voices that sources borrow from one output device. A source's Play obtains a
 * voice on demand and either starts the clip or marks it as waiting; the system's frame stage
 * later starts waiting clips and pushes gain and looping to the voices. Source and system both
 * know a voice's id, so the code that destroys or replaces a voice updates both sides. The system
 * begins on the real output or on a fallback, and can move the voices to an output that a worker
 * opened meanwhile.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <future>

#include "platform/log.h"

// --- AudioClip ---------------------------------------------------------------------------------

bool AudioClip::IsReady() const {
  // A zero wait only polls the future, so asking never blocks the frame.
  return !Pending.valid() || Pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Samples.size() counts both channels: 44100 stereo samples are 22050 frames. The checks come
// first to avoid dividing by zero or reading Samples while another thread writes them.
std::size_t AudioClip::FrameCount() const {
  return Channels > 0 && IsReady() ? Samples.size() / Channels : 0;
}

// Order matters: readiness guards the reads of Samples, and the channel check keeps the modulo
// from dividing by zero. Three samples in stereo fail, since 3 % 2 leaves half a frame.
bool AudioClip::IsValid() const {
  return IsReady() && SampleRate >= 8000 && SampleRate <= 192000 &&
         (Channels == 1 || Channels == 2) && Samples.size() >= static_cast<std::size_t>(Channels) &&
         Samples.size() % Channels == 0;
}

double AudioClip::Length() const {
  return IsValid() ? static_cast<double>(FrameCount()) / SampleRate : 0.0;
}

// --- AudioSource -------------------------------------------------------------------------------

AudioSource::~AudioSource() { ReleaseVoice(); }  // also covers a source never created

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Debug::LogWarning("AudioSource on \"" + Name() +
                      "\": Play on a disabled or inactive source is ignored");
    return;
  }
  if (!Clip) {
    Debug::LogWarning("AudioSource on \"" + Name() +
                      "\": Play without a clip is ignored; set Clip first");
    return;
  }
  // An invalid clip is refused before anything is counted or stopped, so the sound already playing
  // goes on.
  const bool ready = Clip->IsReady();
  if (ready && !Clip->IsValid()) {
    WarnInvalid(*Clip);
    return;
  }
  // Counted before a voice is sought, so the count also grows in a scene without an AudioSystem.
  // lastPlayed keeps the clip alive and fixed even if Clip is reassigned while it waits.
  ++playCount;
  lastPlayed = Clip;
  if (!EnsureVoice(true)) return;
  AudioDevice& device = system->Device();
  waitingForClip = !ready;
  if (waitingForClip) {
    device.Stop(voice);  // what played before is replaced now, as by any Play
    return;
  }
  // Set before Play because the frame stage pushes the gain only on its next run; the first
  // samples would otherwise use the voice's old gain.
  device.SetGain(voice, Gain());
  device.Play(voice, Clip, Loop);
}

void AudioSource::WarnInvalid(const AudioClip& clip) const {
  Debug::LogWarning("AudioSource on \"" + Name() + "\": clip \"" + clip.Name +
                    "\" has no valid samples (rate 8000..192000 Hz, 1 or 2 channels); not played");
}

// Run each frame by the system. It plays lastPlayed, not Clip, and clears the flag before
// validating, so a clip that turns out invalid is warned about once and not retried.
void AudioSource::StartWhenReady() {
  if (!waitingForClip || !lastPlayed || !lastPlayed->IsReady()) return;
  waitingForClip = false;
  if (!lastPlayed->IsValid()) {
    WarnInvalid(*lastPlayed);
    return;
  }
  AudioDevice& device = system->Device();
  device.SetGain(voice, Gain());
  device.Play(voice, lastPlayed, Loop);
}

void AudioSource::Stop() {
  ++stopCount;
  waitingForClip = false;
  if (voice && system) system->Device().Stop(voice);
}

bool AudioSource::IsPlaying() const {
  // A waiting clip counts as playing although the device's voice is stopped.
  return voice && system && (waitingForClip || system->Device().IsPlaying(voice));
}

void AudioSource::OnEnable() { EnsureVoice(false); }  // Play warns if the wiring is missing

// Dropping the wait keeps a clip that becomes ready later from starting on a disabled source. The
// voice itself is kept for the next enable.
void AudioSource::OnDisable() {
  waitingForClip = false;
  if (voice && system) system->Device().Stop(voice);  // a disabled speaker is quiet
}

void AudioSource::OnDestroy() { ReleaseVoice(); }

// The system handle reads null once the system is destroyed; the id left over from it is then
// discarded and a new voice sought. Quiet calls (warn false) leave the warned flags alone, so the
// first Play can still log.
bool AudioSource::EnsureVoice(bool warn) {
  if (voice && system) return true;
  voice = 0;
  AudioSystem* found = scene().TryService<AudioSystem>();
  if (!found) {
    if (warn && !warnedNoSystem)
      Debug::LogWarning(
          "AudioSource on \"" + Name() +
          "\": the scene has no AudioSystem; construct one with the scene to hear sounds");
    warnedNoSystem = warnedNoSystem || warn;
    return false;
  }
  system = found;
  voice = found->Acquire(*this);
  if (!voice) {
    if (warn && !warnedNoVoice)
      Debug::LogWarning("AudioSource on \"" + Name() + "\": the audio device has no free voice");
    warnedNoVoice = warnedNoVoice || warn;
    return false;
  }
  return true;
}

// Runs from both OnDestroy and the destructor; the second call finds no voice and does nothing.
void AudioSource::ReleaseVoice() {
  if (voice && system) system->Release(voice);
  voice = 0;
  system.Reset();
}

float AudioSource::Gain() const { return Mute ? 0.0f : std::clamp(Volume, 0.0f, 1.0f); }

// --- AudioSystem -------------------------------------------------------------------------------

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool OpensOutputOnAWorker = false;
#else
constexpr bool OpensOutputOnAWorker = true;
#endif

/// The last resort when no fallback was given: every sound is dropped at once.
class MuteDevice : public AudioDevice {
 public:
  bool Open() override { return true; }
  std::string_view Name() const override { return "mute"; }
  // Ids start at 1 because 0 means no voice.
  VoiceId CreateVoice() override { return nextId++; }
  void DestroyVoice(VoiceId) override {}
  void Play(VoiceId, const std::shared_ptr<const AudioClip>&, bool) override {}
  void Stop(VoiceId) override {}
  void SetGain(VoiceId, float) override {}
  void SetLooping(VoiceId, bool) override {}
  bool IsPlaying(VoiceId) const override { return false; }
  void Update(double) override {}

 private:
  VoiceId nextId = 1;
};
}  // namespace

// Holds the result of the worker's Open. Empty in the browser build, which opens its output in the
// constructor.
struct AudioSystem::Opening {
#ifndef __EMSCRIPTEN__
  std::future<bool> Opened;
#endif
};

// Chooses the device in one of three ways: defer the output and start on the fallback, open the
// output now, or fall back when it is absent or fails. Each way leaves device set before the
// system registers as a service, so a source that finds the system can use Device() at once.
AudioSystem::AudioSystem(Scene& s, std::unique_ptr<AudioDevice> output,
                         std::unique_ptr<AudioDevice> fallback, int openOutputAfterFrames)
    : scene(s) {
  assert(!scene.TryService<AudioSystem>() &&
         "The scene has an AudioSystem already; make one per scene");
  if (output && openOutputAfterFrames > 0 && OpensOutputOnAWorker) {
    waitingOutput = std::move(output);
    framesBeforeOpening = openOutputAfterFrames;
    UseFallback(std::move(fallback));
  } else if (output && output->Open()) {
    device = std::move(output);
  } else {
    if (output) Debug::Log("Audio: no output device, running silent");
    output.reset();  // close the failed backend before the fallback takes over
    UseFallback(std::move(fallback));
  }
  scene.SetService<AudioSystem>(this);
  scene.AddStage(EFrameStage::INPUT, *this);
}

void AudioSystem::UseFallback(std::unique_ptr<AudioDevice> fallback) {
  if (fallback && fallback->Open())
    device = std::move(fallback);
  else
    device = std::make_unique<MuteDevice>();
  silent = true;
}

AudioSystem::~AudioSystem() {
#ifndef __EMSCRIPTEN__
  if (opening) opening->Opened.wait();  // the worker is done with the output before it closes
#endif
  MarkDestroyed();  // sources destroyed after us see no system and keep their hands off the device
  for (const Voice& v : voices) {
    // With its id zeroed, a source destroyed later has nothing to release.
    if (AudioSource* source = v.Source.Get()) source->voice = 0;
    device->DestroyVoice(v.Id);
  }
  voices.clear();
  scene.RemoveStage(*this);
  // Unregisters only itself, leaving another system's registration in place.
  if (scene.TryService<AudioSystem>() == this) scene.SetService<AudioSystem>(nullptr);
}

void AudioSystem::OpenOutputWhenDue() {
#ifdef __EMSCRIPTEN__
  // The browser's build runs on one thread and opens its output at once: nothing waits here.
#else
  if (!opening) {
    // With 3 frames to wait, the first three calls count 3, 2, 1 down to 0 and return; the fourth
    // starts the worker.
    if (framesBeforeOpening-- > 0) return;
    opening = std::make_unique<Opening>();
    // The worker borrows a raw pointer while waitingOutput keeps ownership, so waitingOutput must
    // stay untouched until the future is ready.
    opening->Opened =
        std::async(std::launch::async, [output = waitingOutput.get()] { return output->Open(); });
    return;
  }
  if (opening->Opened.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  // Taking the output out of waitingOutput ends the waiting whether or not it opened, as RunStage
  // calls here only while that pointer is set.
  std::unique_ptr<AudioDevice> output = std::move(waitingOutput);
  const bool opened = opening->Opened.get();
  opening.reset();
  if (!opened) {
    Debug::Log("Audio: no output device, running silent");
    return;  // the failed backend closes here; the fallback plays on
  }
  MoveVoicesTo(std::move(output));
#endif
}

// Asks the old device whether a voice plays before destroying it. An id of 0 marks an entry for
// removal below, either because its source is gone or because the new output has no voice left. A
// source still waiting for its clip is not playing on the old device, so it is not restarted here;
// StartWhenReady starts it on the new voice.
void AudioSystem::MoveVoicesTo(std::unique_ptr<AudioDevice> output) {
  for (Voice& v : voices) {
    AudioSource* source = v.Source.Get();
    const bool playing = device->IsPlaying(v.Id);
    device->DestroyVoice(v.Id);
    v.Id = source ? output->CreateVoice() : 0;
    if (!source) continue;
    source->voice = v.Id;  // none left: the source asks again at its next Play
    if (!v.Id) continue;
    output->SetGain(v.Id, source->Gain());
    if (playing && source->lastPlayed) output->Play(v.Id, source->lastPlayed, source->Loop);
  }
  voices.erase(std::remove_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.Id; }),
               voices.end());
  device = std::move(output);
  silent = false;
}

void AudioSystem::RunStage(Scene& s, float) {
  // Real time, not game time: pausing the game (time scale 0) does not freeze sounds on a speaker.
  clock += s.Time().UnscaledDeltaTime;
  // Any move happens before the rest of the stage, so the update and the gains below already reach
  // the new device.
  if (waitingOutput) OpenOutputWhenDue();
  device->Update(clock);
  for (const Voice& v : voices) {
    if (AudioSource* source = v.Source.Get()) {
      source->StartWhenReady();
      device->SetGain(v.Id, source->Gain());
      device->SetLooping(v.Id, source->Loop);
    }
  }
}

// When the device has no voice left nothing is recorded, and the source, still holding 0, asks
// again at its next enable or Play.
VoiceId AudioSystem::Acquire(AudioSource& source) {
  const VoiceId id = device->CreateVoice();
  if (id) voices.push_back({id, Handle<AudioSource>(source)});
  return id;
}

// An id that is not in the list is ignored, so the device is asked to destroy only voices still on
// record.
void AudioSystem::Release(VoiceId voice) {
  const auto it =
      std::find_if(voices.begin(), voices.end(), [&](const Voice& v) { return v.Id == voice; });
  if (it == voices.end()) return;
  device->DestroyVoice(voice);
  voices.erase(it);
}
