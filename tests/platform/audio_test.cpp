// Audio sources on the silent device: what plays, for how long, what replaces what, and how voices
// come and go with sources and with the system; the device choice and its fallback to silence, and
// an output opened a few frames late that takes over what plays.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "platform/headless/silent_audio.h"
#include "platform/log.h"
#include "platform/openal/openal_audio_device.h"
#include "platform/scene.h"

namespace {

// One step of 1/60 s, so frame counts in the tests read as time: 30 frames are 0.5 s. The checks
// stand at least a frame clear of a clip's end, because the moment itself may fall on either side
// of a frame.
constexpr float Frame = 1.0f / 60;

// Makes a clip that is ready at once, with no `Pending` set. Every sample holds the same value,
// since the tests look at timing and events and never at the sound itself.
std::shared_ptr<AudioClip> Tone(std::string name, double seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->Name = std::move(name);
  clip->SampleRate = 22050;
  // The cast rounds down: 0.5 s gives 11025 samples, 0.01 s gives 220 rather than 220.5.
  clip->Samples.assign(static_cast<std::size_t>(seconds * clip->SampleRate), 1000);
  return clip;
}

class AudioTest : public ::testing::Test {
 protected:
  // Each call makes a fresh object, so a test may reuse a name in a loop and still start from a
  // play count of zero. The scene owns the source; the reference is good until the object is
  // destroyed.
  AudioSource& MakeSource(const std::string& name, std::shared_ptr<AudioClip> clip = nullptr) {
    AudioSource& source = scene.CreateObject(name).AddComponent<AudioSource>();
    source.Clip = std::move(clip);
    return source;
  }
  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) scene.RunFrame(Frame);
  }

  // The order of these three members matters. The system is built on the scene and `device` is
  // reached through the system, so they must be constructed in this order; destruction runs
  // backwards, which lets the system go while its scene still stands.
  Scene scene;
  AudioSystem audio{scene, nullptr, std::make_unique<SilentAudioDevice>()};
  // With no output device given, the system runs on the silent one. The cast to a reference throws
  // if it ever ran on another, so a wrong choice fails here and not in some later check.
  SilentAudioDevice& device = dynamic_cast<SilentAudioDevice&>(audio.Device());
};

TEST_F(AudioTest, AClipPlaysForItsLengthInRealTimeWhateverTheTimeScale) {
  for (const float timeScale : {1.0f, 0.0f}) {  // 0: the game is paused, the speaker is not
    SCOPED_TRACE(timeScale);
    scene.Time().TimeScale = timeScale;
    AudioSource& source = MakeSource("speaker", Tone("beep", 0.5));
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    RunFrames(29);  // 0.483 s
    EXPECT_TRUE(source.IsPlaying());
    RunFrames(2);  // 0.517 s
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.PlayCount(), 1);
    EXPECT_EQ(source.LastPlayedClip(), source.Clip.get());
  }
  // One for each time scale: both rounds play on the same device, whose events add up over the
  // whole test.
  EXPECT_EQ(device.CountEvents(EAudioEvent::PLAY, "beep"), 2);
}

TEST_F(AudioTest, LoopingPlaysOnUntilStoppedOrUntilThePassEndsOnceLoopIsOff) {
  AudioSource& music = MakeSource("music", Tone("tune", 0.5));
  music.Loop = true;
  music.Play();
  RunFrames(90);  // 1.5 s: three passes
  EXPECT_TRUE(music.IsPlaying());
  music.Stop();
  EXPECT_FALSE(music.IsPlaying());
  EXPECT_EQ(music.StopCount(), 1);

  music.Play();
  RunFrames(40);  // 0.67 s: in the second pass, which ends at 1.0 s
  // Clearing `Loop` cuts nothing off; the pass under way plays to its end. Counted from the second
  // Play, 40 + 1 + 17 = 58 frames is just short of 1.0 s, and three more make 61, just past it.
  music.Loop = false;
  RunFrames(1);   // the system hands the change to the voice
  RunFrames(17);  // 0.97 s
  EXPECT_TRUE(music.IsPlaying());
  RunFrames(3);  // 1.02 s
  EXPECT_FALSE(music.IsPlaying());
}

TEST_F(AudioTest, PlayReplacesWhatTheSourcePlayedButSourcesNeverCutEachOther) {
  // All three are far longer than the three frames run below, so a clip that no longer plays was
  // replaced and did not run out.
  const auto kick = Tone("kick", 1), bounce = Tone("bounce", 1), music = Tone("music", 10);
  AudioSource& effects = MakeSource("effects", kick);
  AudioSource& bg = MakeSource("bg", music);
  bg.Play();
  effects.Play();
  RunFrames(3);
  effects.Clip = bounce;
  effects.Play();

  // The three events are the plays of music, kick and bounce, in that order; replacing a clip adds
  // no event of its own. The indices below depend on this.
  ASSERT_EQ(device.Events().size(), 3u);
  // The effects voice is taken from the kick's event and then asked for the bounce, which shows
  // that the second Play reused the voice.
  const VoiceId effectsVoice = device.Events()[1].Voice, bgVoice = device.Events()[0].Voice;
  EXPECT_EQ(device.PlayingClip(effectsVoice), bounce.get()) << "the kick was cut off by the bounce";
  EXPECT_EQ(device.PlayingClip(bgVoice), music.get()) << "music is never cut by an effect";
  EXPECT_EQ(audio.VoiceCount(), 2u) << "one voice per source, however often it plays";
  EXPECT_EQ(effects.PlayCount(), 2);
  EXPECT_EQ(effects.LastPlayedClip(), bounce.get());
}

TEST_F(AudioTest, VolumeAndMuteReachTheVoiceWithinAFrame) {
  AudioSource& source = MakeSource("speaker", Tone("hum", 5));
  source.Volume = 0.4f;
  source.Play();
  const VoiceId voice = device.Events().back().Voice;
  EXPECT_FLOAT_EQ(device.Gain(voice), 0.4f) << "Play applies the volume before the clip starts";
  source.Volume = 2;  // out of range: full volume, no louder
  RunFrames(1);
  EXPECT_FLOAT_EQ(device.Gain(voice), 1.0f);
  // The volume is still 2 here, so the zero gain shows that muting wins over any volume.
  source.Mute = true;
  RunFrames(1);
  EXPECT_FLOAT_EQ(device.Gain(voice), 0.0f);
  EXPECT_TRUE(source.IsPlaying()) << "a muted source plays on, silently";
}

TEST_F(AudioTest, ASourceDestroyedWhilePlayingReleasesItsVoiceAtTheEndOfTheFrame) {
  AudioSource& source = MakeSource("speaker", Tone("cheer", 3));
  source.Play();
  ASSERT_EQ(device.VoiceCount(), 1u);
  // `source` stays usable only until the frame below ends and carries out the destruction. From
  // then on the test asks only the system and the device.
  scene.Destroy(source.gameObject());
  EXPECT_EQ(audio.VoiceCount(), 1u) << "destruction waits for the end of the frame";
  RunFrames(1);
  EXPECT_EQ(audio.VoiceCount(), 0u);
  EXPECT_EQ(device.VoiceCount(), 0u);
  ASSERT_FALSE(device.Events().empty());
  EXPECT_EQ(device.Events().back().Kind, EAudioEvent::RELEASE);
  EXPECT_EQ(device.Events().back().Clip, "cheer");
}

TEST_F(AudioTest, DisablingASourceSilencesItAndAnInactiveOneIgnoresPlay) {
  AudioSource& source = MakeSource("speaker", Tone("tune", 5));
  source.Play();
  source.SetEnabled(false);
  EXPECT_FALSE(source.IsPlaying());

  // Opened after the source is disabled, so that it catches what Play says and nothing earlier.
  LogCapture log;
  source.Play();
  EXPECT_FALSE(source.IsPlaying());
  // Still the one Play from before: a refused call is not counted.
  EXPECT_EQ(source.PlayCount(), 1);
  EXPECT_TRUE(log.ContainsFragment("Play on a disabled or inactive source is ignored"));
}

TEST_F(AudioTest, PlayDuringSceneLoadPlaysBeforeTheSourceIsCreated) {
  // The game's start-up runs inside load mode and may start music before the source's own steps.
  scene.BeginLoad();
  AudioSource& source = MakeSource("music", Tone("tune", 5));
  source.Play();
  scene.EndLoad();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(audio.VoiceCount(), 1u) << "enabling after the early Play keeps the same voice";
}

TEST_F(AudioTest, AClipStillInTheMakingStartsTheFrameItIsReadyAndIsNeverWaitedFor) {
  // Builds a clip that is named but has no samples, tied to a promise the test keeps. Setting that
  // promise is what makes the clip ready.
  const auto Later = [](const char* name, std::promise<void>& made) {
    auto clip = std::make_shared<AudioClip>();
    clip->Name = name;
    clip->Pending = made.get_future().share();
    return clip;
  };
  std::promise<void> musicMade, effectMade;
  const auto music = Later("tune", musicMade), effect = Later("kick", effectMade);
  EXPECT_FALSE(music->IsValid()) << "an unready clip reads as empty";
  EXPECT_EQ(music->Length(), 0);

  AudioSource& bg = MakeSource("bg", music);
  bg.Loop = true;
  AudioSource& effects = MakeSource("effects", Tone("bounce", 1));
  // Gives the effects voice something to cut: the unready clip played next must silence the bounce
  // even though it has nothing to put in its place.
  effects.Play();
  effects.Clip = effect;
  LogCapture log;
  bg.Play();  // returns at once: nothing here waits for the worker
  effects.Play();
  EXPECT_TRUE(bg.IsPlaying()) << "it counts as playing, as the game's rules expect";
  EXPECT_EQ(bg.PlayCount(), 1);
  EXPECT_EQ(bg.LastPlayedClip(), music.get());
  const VoiceId effectsVoice = device.Events()[0].Voice;
  EXPECT_EQ(device.PlayingClip(effectsVoice), nullptr) << "the bounce was replaced at once";
  RunFrames(3);
  EXPECT_EQ(device.CountEvents(EAudioEvent::PLAY, "tune"), 0);

  // The samples must be in place before the promise is set. Readiness is the signal that the clip
  // may be read, and it also makes the writes visible to the thread that sees it.
  music->Samples.assign(22050, 1000);  // what the worker does, then it says so
  musicMade.set_value();
  effects.Stop();  // stopped before its clip was ready: it never starts
  effect->Samples.assign(22050, 1000);
  effectMade.set_value();
  RunFrames(1);
  EXPECT_EQ(device.CountEvents(EAudioEvent::PLAY, "tune"), 1);
  EXPECT_TRUE(bg.IsPlaying());
  RunFrames(120);
  EXPECT_TRUE(bg.IsPlaying()) << "it loops as asked when it was played";
  EXPECT_EQ(device.CountEvents(EAudioEvent::PLAY, "kick"), 0);
  EXPECT_FALSE(effects.IsPlaying());
  // An unready clip also reads as invalid, yet it must not draw the warning that a truly empty one
  // gets.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AudioTest, BadClipsAndMissingClipsAreRefusedWithAWarning) {
  auto noSamples = std::make_shared<AudioClip>();
  noSamples->Name = "empty";
  auto badRate = Tone("bad rate", 1);
  badRate->SampleRate = 0;
  // No clip at all, a clip without samples and a clip with a zero rate. The second has no
  // `Pending`, so it is refused and not waited for.
  for (const auto& clip : {std::shared_ptr<AudioClip>(), noSamples, badRate}) {
    AudioSource& source = MakeSource("speaker", clip);
    // A new capture each round, so the count of one line holds for each clip by itself.
    LogCapture log;
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.PlayCount(), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, ELogLevel::WARNING);
  }
  EXPECT_TRUE(device.Events().empty());
}

TEST_F(AudioTest, SourcesOutlivingTheSystemLetGoOfItSafely) {
  Scene other;
  // Declared outside the block because the source belongs to the scene and is used after the
  // system has gone.
  AudioSource* source = nullptr;
  {
    // Constructing the system makes it the scene's service, and its destructor takes it back; the
    // checks on either side of the block's end rely on this.
    AudioSystem shortLived(other, nullptr, std::make_unique<SilentAudioDevice>());
    EXPECT_EQ(other.TryService<AudioSystem>(), &shortLived);
    source = &other.CreateObject("speaker").AddComponent<AudioSource>();
    source->Clip = Tone("tune", 5);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
  }
  EXPECT_EQ(other.TryService<AudioSystem>(), nullptr);
  EXPECT_FALSE(source->IsPlaying());
  LogCapture log;
  source->Play();  // counted for the game's rules, heard by nobody, warned about once
  source->Play();
  // One play with the system and two without. Unlike a Play on a disabled source, these count.
  EXPECT_EQ(source->PlayCount(), 3);
  EXPECT_EQ(log.Count("AudioSource on \"speaker\": the scene has no AudioSystem; construct one "
                      "with the scene to "
                      "hear sounds"),
            1);
  // Destroying the source now, with its system already gone, must not reach for the voice it once
  // had. The frame that follows carries the destruction out.
  other.Destroy(source->gameObject());
  other.RunFrame(Frame);
}

/// A backend that opens or fails as told, to drive the system's choice.
class ScriptedDevice : public SilentAudioDevice {
 public:
  explicit ScriptedDevice(bool opens) : opens(opens) {}
  // Only the opening and the name are scripted. Events, voices and gains come from the silent
  // device, so a test can inspect this one as if it were a real output.
  bool Open() override { return opens; }
  std::string_view Name() const override { return "scripted"; }

 private:
  bool opens;
};

TEST(AudioSystemChoice, FallsBackToSilenceWithOneLineWhenTheDeviceCannotOpen) {
  struct Case {
    const char* what;
    bool opens;
    const char* device;
    bool silent;
    int lines;
  };
  for (const Case c : {Case{"device opens", true, "scripted", false, 0},
                       Case{"no device", false, "silent", true, 1}}) {
    SCOPED_TRACE(c.what);
    Scene scene;
    LogCapture log;
    AudioSystem audio(scene, std::make_unique<ScriptedDevice>(c.opens),
                      std::make_unique<SilentAudioDevice>());
    EXPECT_EQ(audio.Device().Name(), c.device);
    EXPECT_EQ(audio.IsSilent(), c.silent);
    EXPECT_EQ(log.Count("Audio: no output device, running silent"), c.lines);
    // Together with the count above, this shows that the fallback line is the only thing logged,
    // and that a device which opens logs nothing.
    EXPECT_EQ(log.Lines().size(), static_cast<std::size_t>(c.lines));

    AudioSource& source = scene.CreateObject("speaker").AddComponent<AudioSource>();
    source.Clip = Tone("tune", 1);
    source.Play();
    EXPECT_TRUE(source.IsPlaying()) << "sounds keep their timing on the fallback too";
  }
}

TEST(AudioSystemChoice, AnOutputOpenedLaterTakesOverWhatPlaysOrLeavesTheFallbackSilent) {
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens ? "the output opens" : "the output fails");
    Scene scene;
    LogCapture log;
    auto made = std::make_unique<ScriptedDevice>(opens);
    // Taken before the move: handing over the pointer leaves the object where it is. Past the wait
    // below, it is read only in the round where the output opened.
    ScriptedDevice& output = *made;
    // The last argument holds the opening back for two frames; the choice tests that leave it out
    // have their device settled as soon as the constructor returns.
    AudioSystem audio(scene, std::move(made), std::make_unique<SilentAudioDevice>(), 2);
    EXPECT_EQ(audio.Device().Name(), "silent") << "the fallback plays until the output is open";
    EXPECT_TRUE(audio.IsSilent());
    AudioSource& music = scene.CreateObject("music").AddComponent<AudioSource>();
    music.Clip = Tone("tune", 5);
    music.Loop = true;
    music.Volume = 0.5f;
    music.Play();
    AudioSource& click = scene.CreateObject("click").AddComponent<AudioSource>();
    // Shorter than one frame of 0.0167 s, so it has ended before the output can take over.
    click.Clip = Tone("click", 0.01);
    click.Play();
    // Never played before the change, so it has a voice but nothing to carry across.
    AudioSource& idle = scene.CreateObject("idle").AddComponent<AudioSource>();
    idle.Clip = Tone("idle", 1);
    scene.RunFrame(Frame);
    scene.RunFrame(Frame);
    EXPECT_EQ(audio.Device().Name(), "silent") << "nothing opens in the first two frames";
    EXPECT_TRUE(output.Events().empty());

    // The number of frames until the output opens is not fixed, so the loop waits for either
    // outcome, with five seconds of real time as the limit. It does not sleep between frames, so
    // far more scene time may pass than the music's 5 s; looping keeps it playing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!log.ContainsFragment("no output device") && audio.IsSilent() &&
           std::chrono::steady_clock::now() < deadline)
      scene.RunFrame(Frame);
    EXPECT_EQ(audio.IsSilent(), !opens);
    EXPECT_EQ(audio.Device().Name(), opens ? "scripted" : "silent");
    EXPECT_EQ(log.Count("Audio: no output device, running silent"), opens ? 0 : 1);
    EXPECT_EQ(audio.VoiceCount(), 3u) << "every source keeps a voice";
    EXPECT_TRUE(music.IsPlaying()) << "the music plays on, on whichever device";
    EXPECT_FALSE(click.IsPlaying()) << "a short sound that ended stays ended";
    if (!opens) continue;
    // What played moved over from its start, with its looping and gain; the rest did not.
    ASSERT_EQ(output.Events().size(), 1u);
    EXPECT_EQ(output.CountEvents(EAudioEvent::PLAY, "tune"), 1);
    const VoiceId voice = output.Events()[0].Voice;
    EXPECT_EQ(output.PlayingClip(voice), music.Clip.get());
    EXPECT_FLOAT_EQ(output.Gain(voice), 0.5f);
    idle.Play();
    EXPECT_EQ(output.CountEvents(EAudioEvent::PLAY, "idle"), 1) << "new sounds go to the output";
  }
}

TEST(AudioSystemChoice, HeadlessIsSilentWithoutALineAndTheDefaultTriesOpenAl) {
  {
    Scene scene;
    LogCapture log;
    // Passing no device asks for silence, so nothing is logged; only a device that was given and
    // failed earns the line.
    AudioSystem audio(scene, nullptr, std::make_unique<SilentAudioDevice>());
    EXPECT_TRUE(audio.IsSilent());
    EXPECT_TRUE(log.Lines().empty());
  }
  // The real backend: on a machine with a sound card it opens; on one without (CI) it falls back.
  Scene scene;
  LogCapture log;
  AudioSystem audio(scene, std::make_unique<OpenAlAudioDevice>(),
                    std::make_unique<SilentAudioDevice>());
  // Either outcome passes, as it depends on the machine; each branch checks that the system's
  // state and its log agree.
  if (audio.IsSilent()) {
    EXPECT_EQ(log.Count("Audio: no output device, running silent"), 1);
  } else {
    EXPECT_EQ(audio.Device().Name(), "OpenAL");
    AudioSource& source = scene.CreateObject("speaker").AddComponent<AudioSource>();
    source.Clip = Tone("quiet", 0.2);
    // Keeps the test inaudible on a real sound card. The source still counts as playing, since
    // volume has no say in that.
    source.Volume = 0;
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
  }
}

}  // namespace
