// The synthesized sounds: every clip is usable, loud enough without clipping, free of clicks at its
// ends, the music loops without a seam, and the same bytes come out every time.
#include "content/sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kick/audio_controller.h"
#include "platform/log.h"
#include "tests/test_support.h"

namespace {

struct Expect {
  const char* name;
  double minSeconds, maxSeconds;
};

constexpr Expect Clips[] = {
    {"BGMusic", 8, 16}, {"GrassHit", 0.1, 1}, {"SandHit", 0.1, 1},
    {"Kick", 0.1, 1},   {"Cheer", 2, 3},
};

const AudioClip& ByName(const GameSounds& sounds, const std::string& name) {
  if (name == "BGMusic") return *sounds.BGMusic;
  if (name == "GrassHit") return *sounds.GrassHit;
  if (name == "SandHit") return *sounds.SandHit;
  if (name == "Kick") return *sounds.Kick;
  return *sounds.Cheer;
}

class SoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sounds = new GameSounds(MakeGameSounds()); }
  static void TearDownTestSuite() { delete sounds; }
  static GameSounds* sounds;
};
GameSounds* SoundsTest::sounds = nullptr;

TEST_F(SoundsTest, EveryClipIsValidPeakNormalisedAndUnbroken) {
  for (const Expect& e : Clips) {
    SCOPED_TRACE(e.name);
    const AudioClip& clip = ByName(*sounds, e.name);
    EXPECT_EQ(clip.Name, e.name);
    ASSERT_TRUE(clip.IsValid());
    EXPECT_EQ(clip.SampleRate, SoundSampleRate);
    EXPECT_EQ(clip.Channels, 1);
    EXPECT_GE(clip.Length(), e.minSeconds);
    EXPECT_LE(clip.Length(), e.maxSeconds);

    int peak = 0;
    int zeroRun = 0, longestZeroRun = 0;
    for (const std::int16_t s : clip.Samples) {
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      zeroRun = s == 0 ? zeroRun + 1 : 0;
      longestZeroRun = std::max(longestZeroRun, zeroRun);
    }
    // About -1 dBFS: between -1.5 and -0.5 dBFS, never at full scale (that would be clipping).
    EXPECT_GE(peak, 27570);
    EXPECT_LE(peak, 30950);
    // A NaN or infinity in the synthesis turns into a stretch of exact zeros: 10 ms never happens
    // in a real signal of ours, not even in a decaying tail.
    EXPECT_LT(longestZeroRun, SoundSampleRate / 100);
  }
}

TEST_F(SoundsTest, EffectsFadeInAndOutSoTheyStartAndEndWithoutAClick) {
  for (const char* name : {"GrassHit", "SandHit", "Kick", "Cheer"}) {
    SCOPED_TRACE(name);
    const AudioClip& clip = ByName(*sounds, name);
    EXPECT_EQ(clip.Samples.front(), 0);
    EXPECT_EQ(clip.Samples.back(), 0);
    EXPECT_LT(std::abs(clip.Samples[1]), 2000) << "the first millisecond ramps up";
  }
}

TEST_F(SoundsTest, TheMusicLoopsWithoutASeam) {
  const auto& s = sounds->BGMusic->Samples;
  // Across the seam the wave moves on by one ordinary sample step: no bigger than nearly every step
  // inside the tune (a cut note or a wrong length would leave a jump of thousands).
  std::vector<int> steps;
  for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
  std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
  const int seam = std::abs(s.back() - s.front());
  EXPECT_LE(seam, steps[steps.size() * 99 / 100]);
  EXPECT_LE(seam, 600);
  // The loop is a whole number of beats at 126 bpm (10500 samples a beat), so it keeps time.
  EXPECT_EQ(s.size() % 10500, 0u);
}

TEST_F(SoundsTest, SynthesisIsDeterministicAndEachClipCanBeMadeAloneOrOnAWorker) {
  const GameSounds again = MakeGameSounds();
  for (const Expect& e : Clips) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(ByName(again, e.name).Samples, ByName(*sounds, e.name).Samples);
    const auto alone = MakeClip(e.name);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->Samples, ByName(*sounds, e.name).Samples);
  }
  const GameSounds later = MakeGameSoundsInBackground();
  later.Cheer->Pending.wait();
  for (const Expect& e : Clips) {
    SCOPED_TRACE(e.name);
    const AudioClip& clip = ByName(later, e.name);
    ASSERT_TRUE(clip.IsReady()) << "one worker makes them all";
    EXPECT_EQ(clip.Name, e.name);
    EXPECT_EQ(clip.SampleRate, SoundSampleRate);
    EXPECT_EQ(clip.Samples, ByName(*sounds, e.name).Samples) << "made on a worker, the same bytes";
  }
  // A game closed before its sounds are made lets go of the clips first: the worker then frees
  // them itself, and with them the last hold on their future.
  std::weak_ptr<AudioClip> dropped;
  {
    GameSounds abandoned = MakeGameSoundsInBackground();
    dropped = abandoned.Cheer;
  }
  // The worker makes every sound in well under a second; a minute means it never lets go.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!dropped.expired() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(dropped.expired()) << "the abandoned clips were never freed";

  LogCapture log;
  EXPECT_EQ(MakeClip("Whistle"), nullptr);
  EXPECT_TRUE(log.ContainsFragment("no clip named \"Whistle\""));
}

TEST_F(SoundsTest, AWorkshopMakesTheMusicFirstThenTheEffectsInTheOrderAShotNeedsThem) {
  SoundWorkshop workshop;
  const GameSounds& made = workshop.Sounds();
  const auto ready = [&] {
    std::string names;
    for (const Expect& e : Clips)
      if (ByName(made, e.name).IsReady()) names += std::string(names.empty() ? "" : " ") + e.name;
    return names;
  };
  EXPECT_EQ(ready(), "");
  EXPECT_EQ(made.BGMusic->FrameCount(), 0u) << "a clip in the making counts as empty";
  std::vector<std::string> seen;  // what is ready after each piece, when it changes
  int pieces = 0;
  while (workshop.MakeNextPiece()) {
    ++pieces;
    if (seen.empty() || seen.back() != ready()) seen.push_back(ready());
  }
  EXPECT_EQ(pieces, 8 + 1 + 3 + 4 + 1)
      << "a bar a piece, the music's finish, one piece a short effect, the cheer in five";
  EXPECT_EQ(seen, (std::vector<std::string>{"", "BGMusic", "BGMusic Kick", "BGMusic GrassHit Kick",
                                            "BGMusic GrassHit SandHit Kick",
                                            "BGMusic GrassHit SandHit Kick Cheer"}));
  EXPECT_TRUE(workshop.Done());
  EXPECT_FALSE(workshop.MakeNextPiece());
  for (const Expect& e : Clips) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(ByName(made, e.name).Name, e.name);
    EXPECT_EQ(ByName(made, e.name).Samples, ByName(*sounds, e.name).Samples) << "the same bytes";
  }
}

TEST_F(SoundsTest, MadeOverFramesTheFirstFrameWaitsForNoneAndTheMusicStartsSoonAfter) {
  TempDir dir;
  GameSceneFixture game(dir.Path(), 9.0f / 16.0f, [](GameWorldOptions& options) {
    options.Sounds = ESoundMaking::OverFrames;
  });
  const auto& audio = Code::Game::AudioController::Instance();
  game.RunFrames(1);
  EXPECT_FALSE(audio.BGMusic->IsReady()) << "nothing made before the first frame is drawn";
  EXPECT_TRUE(audio.BGSource->IsPlaying()) << "started at start-up, heard once it is made";
  int frames = 1;
  for (; frames < 60 && !audio.Cheer->IsReady(); ++frames) game.RunFrames(1);
  EXPECT_LE(frames, 20) << "the last effect is ready a third of a second in";
  for (const auto& clip : {audio.BGMusic, audio.Kick, audio.GrassHit, audio.SandHit, audio.Cheer})
    EXPECT_EQ(clip->Samples, ByName(*sounds, clip->Name).Samples) << clip->Name;
  game.RunFrames(1);
  EXPECT_TRUE(audio.BGSource->IsPlaying());
  EXPECT_FALSE(game.log.ContainsFragment("not played"));
}

TEST_F(SoundsTest, OnAWorkerTheSoundsAreMadeOnlyOnceTheFirstTwoFramesAreDrawn) {
  TempDir dir;
  GameSceneFixture game(dir.Path(), 9.0f / 16.0f, [](GameWorldOptions& options) {
    options.Sounds = ESoundMaking::OnAWorker;
  });
  const auto& audio = Code::Game::AudioController::Instance();
  game.RunFrames(2);
  // The worker has not been started: nothing can be made, however long this waits.
  for (const auto& clip : {audio.BGMusic, audio.Kick, audio.GrassHit, audio.SandHit, audio.Cheer})
    EXPECT_FALSE(clip->IsReady()) << clip->Name << " made before the start-up was drawn";
  EXPECT_TRUE(audio.BGSource->IsPlaying()) << "started at start-up, heard once it is made";
  game.RunFrames(1);
  ASSERT_EQ(audio.Cheer->Pending.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  for (const auto& clip : {audio.BGMusic, audio.Kick, audio.GrassHit, audio.SandHit, audio.Cheer})
    EXPECT_EQ(clip->Samples, ByName(*sounds, clip->Name).Samples) << clip->Name;
  game.RunFrames(1);
  EXPECT_TRUE(audio.BGSource->IsPlaying());
  EXPECT_FALSE(game.log.ContainsFragment("not played"));
}

TEST_F(SoundsTest, AClipWhoseMakerWentBeforeMakingItCountsAsReadyAndEmpty) {
  GameSounds fromWorkshop, fromWorker;
  {
    SoundWorkshop workshop;
    fromWorkshop = workshop.Sounds();
    workshop.MakeNextPiece();
    SoundWorker worker;  // never started
    fromWorker = worker.Sounds();
  }
  for (const GameSounds* left : {&fromWorkshop, &fromWorker}) {
    EXPECT_TRUE(left->BGMusic->IsReady());
    EXPECT_FALSE(left->BGMusic->IsValid());
    EXPECT_TRUE(left->Cheer->IsReady());
    EXPECT_EQ(left->Cheer->FrameCount(), 0u);
  }
}

}  // namespace
