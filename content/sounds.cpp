#include "content/sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace {

constexpr double Rate = SoundSampleRate;
constexpr double TwoPi = 6.283185307179586;
constexpr float PeakTarget = 0.891f;  // -1 dBFS

/// Our own generator (xorshift32), so the noise is the same with every standard library.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state(seed ? seed : 1u) {}
  /// Uniform in [0, 1).
  float Unit() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
  }
  /// Uniform in [-1, 1).
  float Signed() { return Unit() * 2.0f - 1.0f; }
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

 private:
  std::uint32_t state;
};

/// One period of a sine in 4096 steps, read with linear interpolation: much cheaper than std::sin
/// per sample and well below 16-bit noise (error about 3e-7).
class SineTable {
 public:
  SineTable() {
    for (int i = 0; i <= Size; ++i) table[i] = static_cast<float>(std::sin(TwoPi * i / Size));
  }
  /// sin(2 pi phase) for phase in [0, 1).
  float operator()(double phase) const {
    const double x = phase * Size;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    return table[i] + (table[i + 1] - table[i]) * f;
  }

 private:
  static constexpr int Size = 4096;
  std::array<float, Size + 1> table{};
};

/// A phase accumulator in cycles, kept in [0, 1).
struct Phase {
  double value = 0;
  double Advance(double hz) {
    value += hz / Rate;  // every tone here is far below the sample rate: one wrap at most
    if (value >= 1) value -= 1;
    return value;
  }
};

/// A biquad filter (the usual cookbook low-pass, high-pass and band-pass forms).
class Biquad {
 public:
  static Biquad LowPass(double hz, double q) { return Make(hz, q, 0); }
  static Biquad HighPass(double hz, double q) { return Make(hz, q, 1); }
  /// Band-pass with 0 dB gain at the centre.
  static Biquad BandPass(double hz, double q) { return Make(hz, q, 2); }

  float operator()(float x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
  }

 private:
  static Biquad Make(double hz, double q, int kind) {
    const double w = TwoPi * hz / Rate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    Biquad f;
    if (kind == 0) {
      f.b0 = (1 - c) / 2, f.b1 = 1 - c, f.b2 = (1 - c) / 2;
    } else if (kind == 1) {
      f.b0 = (1 + c) / 2, f.b1 = -(1 + c), f.b2 = (1 + c) / 2;
    } else {
      f.b0 = alpha, f.b1 = 0, f.b2 = -alpha;
    }
    const double a0 = 1 + alpha;
    f.b0 /= a0, f.b1 /= a0, f.b2 /= a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
  }
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

/// Per-sample factor of an exponential decay with time constant `tau` seconds.
double DecayFactor(double tau) { return std::exp(-1.0 / (tau * Rate)); }

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * Rate)); }

double MidiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

/// A mix bus of fixed length. A looping bus wraps what rings past its end round to its start, so
/// the last sample runs on into the first without a seam.
class Bus {
 public:
  Bus(int length, bool wrap) : samples(length, 0.0f), wrap(wrap) {}
  void Add(long index, float value) {
    const long n = static_cast<long>(samples.size());
    if (wrap) {
      while (index >= n) index -= n;  // a tail is shorter than the bus: one wrap, no division
      samples[index] += value;
    } else if (index >= 0 && index < n) {
      samples[index] += value;
    }
  }
  std::vector<float> samples;
  bool wrap;
};

/// Tuned voices of the music. `start` and `length` in samples; `amp` linear.
struct Instruments {
  const SineTable& sine;

  /// Mallet-like lead: fundamental with a quickly fading octave and twelfth.
  void Bell(Bus& bus, long start, int length, double hz, float amp) const {
    const int attack = Samples(0.004), release = Samples(0.08);
    const double decay = DecayFactor(0.45), fastDecay = DecayFactor(0.12);
    Phase p1, p2, p3;
    double env = 1, fast = 1;
    for (int i = 0; i < length + release; ++i) {
      const float a = i < attack ? static_cast<float>(i) / attack : 1.0f;
      const float r = i < length ? 1.0f : 1.0f - static_cast<float>(i - length) / release;
      const float tone = sine(p1.Advance(hz)) +
                         static_cast<float>(fast) *
                             (0.45f * sine(p2.Advance(2 * hz)) + 0.12f * sine(p3.Advance(3 * hz)));
      bus.Add(start + i, amp * a * r * static_cast<float>(env) * tone);
      env *= decay;
      fast *= fastDecay;
    }
  }

  /// Warm sustained chord tone: two slightly detuned sines and a soft octave.
  void Pad(Bus& bus, long start, int length, double hz, float amp) const {
    const int attack = Samples(0.12), release = Samples(0.35);
    Phase p1, p2, p3;
    for (int i = 0; i < length + release; ++i) {
      float e = i < attack ? static_cast<float>(i) / attack : 1.0f;
      if (i >= length) e *= 1.0f - static_cast<float>(i - length) / release;
      const float tone =
          sine(p1.Advance(hz)) + sine(p2.Advance(hz * 1.004)) + 0.3f * sine(p3.Advance(2 * hz));
      bus.Add(start + i, amp * e * tone);
    }
  }

  /// Short bright chord stab on the off-beats.
  void Pluck(Bus& bus, long start, double hz, float amp) const {
    const int attack = Samples(0.003), length = Samples(0.25);
    const double decay = DecayFactor(0.07);
    Phase p1, p2;
    double env = 1;
    for (int i = 0; i < length; ++i) {
      const float a = i < attack ? static_cast<float>(i) / attack : 1.0f;
      const float tone = sine(p1.Advance(hz)) + 0.25f * sine(p2.Advance(3 * hz));
      bus.Add(start + i, amp * a * static_cast<float>(env) * tone);
      env *= decay;
    }
  }

  /// Round bass: fundamental, octave and a little twelfth.
  void Bass(Bus& bus, long start, int length, double hz, float amp) const {
    const int attack = Samples(0.005), release = Samples(0.04);
    const double decay = DecayFactor(0.35);
    Phase p1, p2, p3;
    double env = 1;
    for (int i = 0; i < length + release; ++i) {
      const float a = i < attack ? static_cast<float>(i) / attack : 1.0f;
      const float r = i < length ? 1.0f : 1.0f - static_cast<float>(i - length) / release;
      const float tone =
          sine(p1.Advance(hz)) + 0.4f * sine(p2.Advance(2 * hz)) + 0.15f * sine(p3.Advance(3 * hz));
      bus.Add(start + i, amp * a * r * static_cast<float>(env) * tone);
      env *= decay;
    }
  }

  /// A sine whose pitch falls exponentially from `fromHz` towards `toHz`: drums and thuds.
  void Thump(Bus& bus, long start, double fromHz, double toHz, double glideTau, double decayTau,
             double attackSeconds, float amp) const {
    const int attack = std::max(1, Samples(attackSeconds)), length = Samples(decayTau * 6);
    const double decay = DecayFactor(decayTau), glide = DecayFactor(glideTau);
    Phase p;
    double env = 1, sweep = 1;
    for (int i = 0; i < length; ++i) {
      const float a = i < attack ? static_cast<float>(i) / attack : 1.0f;
      bus.Add(start + i,
              amp * a * static_cast<float>(env) * sine(p.Advance(toHz + (fromHz - toHz) * sweep)));
      env *= decay;
      sweep *= glide;
    }
  }

  /// A burst of filtered noise with a linear attack and an exponential decay.
  static void NoiseBurst(Bus& bus, long start, Biquad filter, Noise& noise, double attackSeconds,
                         double decayTau, float amp) {
    const int attack = std::max(1, Samples(attackSeconds)), length = Samples(decayTau * 6);
    const double decay = DecayFactor(decayTau);
    double env = 1;
    for (int i = 0; i < length; ++i) {
      const float a = i < attack ? static_cast<float>(i) / attack : 1.0f;
      bus.Add(start + i, amp * a * static_cast<float>(env) * filter(noise.Signed()));
      env *= decay;
    }
  }
};

/// Scales to the peak target, fades the ends of a one-shot clip and converts to 16 bits.
std::shared_ptr<AudioClip> Finish(std::string name, std::vector<float>& s, double fadeIn,
                                  double fadeOut) {
  float peak = 0;
  for (float x : s) peak = std::max(peak, std::fabs(x));
  const float gain = peak > 0 ? PeakTarget / peak : 0.0f;
  const int in = std::min<int>(Samples(fadeIn), static_cast<int>(s.size()));
  const int out = std::min<int>(Samples(fadeOut), static_cast<int>(s.size()));
  for (int i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / in;
  for (int i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
  auto clip = std::make_shared<AudioClip>();
  clip->Name = std::move(name);
  clip->SampleRate = SoundSampleRate;
  clip->Channels = 1;
  clip->Samples.resize(s.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    clip->Samples[i] =
        static_cast<std::int16_t>(std::lround(std::clamp(s[i] * gain, -1.0f, 1.0f) * 32767.0f));
  return clip;
}

// --- Music ---------------------------------------------------------------------------------------

// 126 bpm gives a whole number of samples per beat (10500), so every bar lands on a sample exactly.
constexpr int SamplesPerBeat = 10500;
constexpr int SamplesPerEighth = SamplesPerBeat / 2;
constexpr int Bars = 8;
constexpr int BeatsPerBar = 4;

struct Note {
  int Midi;     // 0 = rest
  int Eighths;  // duration
};

/// The music, made a bar at a time (every note starts in its own bar; tails ring on into the
/// next ones on the looping bus). The same bytes whether made at once or a bar a frame.
class MusicMaker {
 public:
  explicit MusicMaker(const SineTable& sine) : play{sine} {}
  bool Done() const { return bar >= Bars; }
  /// Adds the next bar's notes.
  void NextBar() {
    if (Done()) return;
    AddBar(bar++);
  }
  /// The clip, once every bar is in.
  std::shared_ptr<AudioClip> Clip() {
    // No fades: the bus wrapped every tail round, so end and start already meet.
    return Finish("BGMusic", bus.samples, 0, 0);
  }

 private:
  void AddBar(int bar) {
    // C - G - Am - F, twice: chord tones (around middle C) and bass roots.
    static constexpr int chords[4][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}};
    static constexpr int roots[4] = {48, 43, 45, 41};
    // The tune, bar by bar, eight eighths each; the second half answers the first an octave-ish
    // up.
    static const std::vector<std::vector<Note>> melody = {
        {{67, 2}, {72, 1}, {76, 1}, {79, 2}, {76, 2}},           // C
        {{74, 2}, {79, 1}, {77, 1}, {74, 2}, {71, 2}},           // G
        {{72, 2}, {76, 1}, {81, 1}, {79, 2}, {76, 2}},           // Am
        {{77, 1}, {76, 1}, {74, 1}, {72, 1}, {69, 2}, {72, 2}},  // F
        {{76, 1}, {79, 1}, {84, 2}, {83, 1}, {81, 1}, {79, 2}},  // C
        {{74, 1}, {79, 1}, {83, 2}, {81, 1}, {79, 1}, {74, 2}},  // G
        {{76, 1}, {81, 1}, {84, 2}, {83, 1}, {81, 1}, {76, 2}},  // Am
        {{77, 2}, {81, 1}, {79, 1}, {77, 1}, {76, 1}, {74, 2}},  // F, leading back to the top
    };
    const long barStart = static_cast<long>(bar) * BeatsPerBar * SamplesPerBeat;
    const int chord = bar % 4;
    for (int tone : chords[chord]) {
      play.Pad(bus, barStart, BeatsPerBar * SamplesPerBeat, MidiHz(tone - 12), 0.035f);
      for (int off = 1; off < 8; off += 2)  // the "and" of every beat
        play.Pluck(bus, barStart + static_cast<long>(off) * SamplesPerEighth, MidiHz(tone), 0.05f);
    }
    // Bass: beat 1, the "and" of 2, beat 3, and an octave hop on the "and" of 4.
    const double root = MidiHz(roots[chord]);
    play.Bass(bus, barStart, 3 * SamplesPerEighth - 600, root, 0.28f);
    play.Bass(bus, barStart + 3 * SamplesPerEighth, SamplesPerEighth - 600, root, 0.22f);
    play.Bass(bus, barStart + 4 * SamplesPerEighth, 3 * SamplesPerEighth - 600, root, 0.26f);
    play.Bass(bus, barStart + 7 * SamplesPerEighth, SamplesPerEighth - 600, root * 2, 0.18f);

    long at = barStart;
    for (const Note& n : melody[bar]) {
      if (n.Midi) play.Bell(bus, at, n.Eighths * SamplesPerEighth - 800, MidiHz(n.Midi), 0.16f);
      at += static_cast<long>(n.Eighths) * SamplesPerEighth;
    }

    // Soft drums: kick on 1 and 3, a clap-snare on 2 and 4, hats on every eighth.
    for (int beat = 0; beat < BeatsPerBar; ++beat) {
      const long t = barStart + static_cast<long>(beat) * SamplesPerBeat;
      if (beat % 2 == 0) {
        play.Thump(bus, t, 130, 48, 0.03, 0.09, 0.002, 0.32f);
      } else {
        Instruments::NoiseBurst(bus, t, Biquad::BandPass(1800, 0.9), noise, 0.002, 0.06, 0.16f);
        play.Thump(bus, t, 230, 180, 0.02, 0.04, 0.002, 0.06f);
      }
    }
    for (int e = 0; e < 8; ++e)
      Instruments::NoiseBurst(bus, barStart + static_cast<long>(e) * SamplesPerEighth,
                              Biquad::HighPass(6000, 0.7), noise, 0.001, 0.014,
                              e % 2 ? 0.07f : 0.045f);
  }

  Bus bus{Bars * BeatsPerBar * SamplesPerBeat, true};  // 15.24 s
  Instruments play;
  Noise noise{0x5eed0001u};
  int bar = 0;
};

std::shared_ptr<AudioClip> MakeMusic(const SineTable& sine) {
  MusicMaker music(sine);
  while (!music.Done()) music.NextBar();
  return music.Clip();
}

// --- Effects -------------------------------------------------------------------------------------

std::shared_ptr<AudioClip> MakeGrassHit(const SineTable& sine) {
  Bus bus(Samples(0.4), false);
  const Instruments play{sine};
  Noise noise(0x5eed0002u);
  play.Thump(bus, 0, 115, 58, 0.04, 0.07, 0.003, 0.7f);
  // The rustle: mid-band noise chopped into 3 ms grains of random loudness, like blades brushing.
  Biquad low = Biquad::LowPass(2400, 0.7), high = Biquad::HighPass(350, 0.7);
  const int grain = Samples(0.003), attack = Samples(0.005);
  const double decay = DecayFactor(0.085);
  double env = 1;
  float grainAmp = 1;
  for (int i = 0; i < static_cast<int>(bus.samples.size()); ++i) {
    if (i % grain == 0) grainAmp = noise.Range(0.35f, 1.0f);
    const float a = i < attack ? static_cast<float>(i) / attack : 1.0f;
    bus.Add(i, 0.38f * a * grainAmp * static_cast<float>(env) * low(high(noise.Signed())));
    env *= decay;
  }
  return Finish("GrassHit", bus.samples, 0.001, 0.03);
}

std::shared_ptr<AudioClip> MakeSandHit(const SineTable& sine) {
  Bus bus(Samples(0.5), false);
  const Instruments play{sine};
  Noise noise(0x5eed0003u);
  play.Thump(bus, 0, 85, 44, 0.05, 0.09, 0.004, 0.75f);
  Instruments::NoiseBurst(bus, 0, Biquad::LowPass(550, 0.7), noise, 0.004, 0.06,
                          0.55f);  // dull body
  // The hiss: high noise with sparse grain clicks, swelling in a little later than the thump.
  Biquad hiss = Biquad::HighPass(3500, 0.7);
  const int attack = Samples(0.015);
  const double decay = DecayFactor(0.11);
  double env = 1;
  for (int i = 0; i < static_cast<int>(bus.samples.size()); ++i) {
    const float a = i < attack ? static_cast<float>(i) / attack : 1.0f;
    const float grains = noise.Unit() < 0.04f ? 2.2f : 1.0f;
    bus.Add(i, 0.13f * a * grains * static_cast<float>(env) * hiss(noise.Signed()));
    env *= decay;
  }
  return Finish("SandHit", bus.samples, 0.001, 0.04);
}

std::shared_ptr<AudioClip> MakeKick(const SineTable& sine) {
  Bus bus(Samples(0.35), false);
  const Instruments play{sine};
  Noise noise(0x5eed0004u);
  play.Thump(bus, 0, 175, 68, 0.025, 0.06, 0.001, 0.85f);  // boot thump
  Instruments::NoiseBurst(bus, 0, Biquad::BandPass(2600, 1.1), noise, 0.0005, 0.007,
                          0.9f);                            // leather slap
  play.Thump(bus, 0, 450, 420, 0.05, 0.045, 0.001, 0.22f);  // hollow ball
  play.Thump(bus, 0, 700, 680, 0.05, 0.03, 0.001, 0.12f);
  // Gentle saturation for punch: the slap and thump fuse into one hit.
  for (float& x : bus.samples) x = std::tanh(1.6f * x);
  return Finish("Kick", bus.samples, 0.0005, 0.04);
}

/// The cheer, made in pieces: the crowd's loudness, its voices a quarter at a time, then the mix
/// (formants, the roar, claps and whistles). The same bytes whether made at once or in pieces.
class CheerMaker {
 public:
  static constexpr int VoiceCount = 32;
  static constexpr int VoicesAPiece = 8;

  explicit CheerMaker(const SineTable& sine) : sine(sine) {
    // The crowd's loudness: swells in over 0.35 s, holds, and dies away by the end.
    for (int i = 0; i < length; ++i) {
      const double t = i / Rate;
      const double rise = std::min(1.0, t / 0.35);
      const double smooth = rise * rise * (3 - 2 * rise);
      const double fall = t < 1.1 ? 1.0 : std::exp(-(t - 1.1) / 0.55);
      crowd[i] = static_cast<float>(smooth * fall);
    }
  }
  bool Done() const { return voice >= VoiceCount; }
  /// Adds the next few voices.
  void NextPiece() {
    for (int end = std::min(VoiceCount, voice + VoicesAPiece); voice < end; ++voice) AddVoice();
  }
  /// Mixes the clip, once every voice is in.
  std::shared_ptr<AudioClip> Clip() {
    Biquad f1 = Biquad::BandPass(750, 2.0), f2 = Biquad::BandPass(1200, 3.0),
           f3 = Biquad::BandPass(2600, 4.0);
    Biquad soften = Biquad::LowPass(3800, 0.7);

    // The roar under the voices: band-limited noise with a slow wander in loudness.
    Biquad roarBand = Biquad::BandPass(1000, 0.6), roarLow = Biquad::LowPass(4000, 0.7);
    Phase wander;

    Bus bus(length, false);
    for (int i = 0; i < length; ++i) {
      const float x = voices[i];
      const float vowel = soften(f1(x) + 0.6f * f2(x) + 0.25f * f3(x));
      const float roar =
          roarLow(roarBand(noise.Signed())) * (1.0f + 0.2f * sine(wander.Advance(1.3)));
      bus.Add(i, crowd[i] * (0.16f * vowel + 0.4f * roar));
    }
    // Claps scattered over the cheer, thicker while it is loud.
    for (int c = 0; c < 70; ++c) {
      const int at = Samples(noise.Range(0.08f, 2.2f));
      Instruments::NoiseBurst(bus, at, Biquad::BandPass(noise.Range(1200, 2200), 1.2), noise,
                              0.0008, 0.012, crowd[at] * noise.Range(0.15f, 0.35f));
    }
    // Two whistles rising through the crowd.
    for (int w = 0; w < 2; ++w) {
      const int start = Samples(0.25 + 0.5 * w), len = Samples(0.45);
      Phase p;
      for (int i = 0; i < len; ++i) {
        const double t = static_cast<double>(i) / len;
        const float e = static_cast<float>(std::sin(3.14159265 * t));
        bus.Add(start + i, 0.06f * e * e * sine(p.Advance(2100 + 700 * t + 40 * w)));
      }
    }
    return Finish("Cheer", bus.samples, 0.002, 0.06);
  }

 private:
  /// One voice: a naive saw wave (its buzz is what a shout is made of) with its own pitch, glide
  /// up ("yeah!"), vibrato and timing; the mix's vowel formants shape them all.
  void AddVoice() {
    const double f0 = noise.Range(150.0f, 430.0f);
    const double rise = std::pow(2.0, noise.Range(0.5f, 4.0f) / 12.0);
    const int start = Samples(noise.Range(0.0f, 0.4f));
    const int len = std::min(length - start, Samples(noise.Range(1.0f, 2.1f)));
    const double vibratoHz = noise.Range(4.5f, 6.5f), vibratoDepth = noise.Range(0.006f, 0.02f);
    const float amp = noise.Range(0.5f, 1.0f);
    const int attack = Samples(noise.Range(0.06f, 0.2f)), release = Samples(0.35);
    Phase saw, vibrato;
    for (int i = 0; i < len; ++i) {
      const double t = i / Rate;
      const double glide =
          1 + (rise - 1) * std::min(1.0, t / 0.3) - (rise - 1) * 0.3 * std::max(0.0, t - 0.6);
      const double hz = f0 * glide * (1 + vibratoDepth * sine(vibrato.Advance(vibratoHz)));
      float e = i < attack ? static_cast<float>(i) / attack : 1.0f;
      if (i > len - release) e *= static_cast<float>(len - i) / release;
      voices[start + i] += amp * e * static_cast<float>(2 * saw.Advance(hz) - 1);
    }
  }

  const SineTable& sine;
  const int length = Samples(2.6);
  Noise noise{0x5eed0005u};
  std::vector<float> crowd = std::vector<float>(length);
  std::vector<float> voices = std::vector<float>(length, 0.0f);
  int voice = 0;
};

std::shared_ptr<AudioClip> MakeCheer(const SineTable& sine) {
  CheerMaker cheer(sine);
  while (!cheer.Done()) cheer.NextPiece();
  return cheer.Clip();
}

}  // namespace

GameSounds MakeGameSounds() {
  const SineTable sine;
  return {MakeMusic(sine), MakeGrassHit(sine), MakeSandHit(sine), MakeKick(sine), MakeCheer(sine)};
}

struct SoundWorker::Promise {
  std::promise<void> value;
};

SoundWorker::SoundWorker() : made(std::make_unique<Promise>()) {
  std::shared_ptr<AudioClip>* clips[] = {&sounds.BGMusic, &sounds.GrassHit, &sounds.SandHit,
                                         &sounds.Kick, &sounds.Cheer};
  const char* names[] = {"BGMusic", "GrassHit", "SandHit", "Kick", "Cheer"};
  const std::shared_future<void> done = made->value.get_future().share();
  for (int i = 0; i < 5; ++i) {
    *clips[i] = std::make_shared<AudioClip>();
    (*clips[i])->Name = names[i];
    (*clips[i])->SampleRate = SoundSampleRate;
    (*clips[i])->Pending = done;
  }
}

SoundWorker::~SoundWorker() {
  if (made) made->value.set_value();  // never started: ready and empty
}

void SoundWorker::Start() {
  if (!made) return;
  // The worker holds the clips, so they outlive it whoever lets go of them first; it writes only
  // their samples, which no one reads before the future is ready. It lets go of them at the end,
  // or the clips (which hold the future) would never be freed. The thread is detached and the
  // future comes from a promise, not from std::async: an async future joins its thread when its
  // last copy goes, and the last copy may be the one this very thread drops, in a game closed
  // before its sounds were made (a thread cannot join itself).
  std::thread([later = sounds, made = std::move(made)]() mutable {
    GameSounds sounds = MakeGameSounds();
    later.BGMusic->Samples = std::move(sounds.BGMusic->Samples);
    later.GrassHit->Samples = std::move(sounds.GrassHit->Samples);
    later.SandHit->Samples = std::move(sounds.SandHit->Samples);
    later.Kick->Samples = std::move(sounds.Kick->Samples);
    later.Cheer->Samples = std::move(sounds.Cheer->Samples);
    made->value.set_value();
    later = {};
  }).detach();
}

GameSounds MakeGameSoundsInBackground() {
  SoundWorker worker;
  worker.Start();
  return worker.Sounds();
}

void SoundWorkerStarter::Update() {
  // Updates run before their frame is drawn: the third frame's comes after two are on screen.
  if (++frames <= 2) return;
  if (Worker) Worker->Start();
  Worker.reset();
  SetEnabled(false);
}

// --- A piece at a time
// ----------------------------------------------------------------------------

struct SoundWorkshop::Work {
  SineTable sine;
  MusicMaker music{sine};
  /// The pieces after the music's bars, in order: each makes one clip.
  std::vector<
      std::pair<std::shared_ptr<AudioClip> (*)(const SineTable&), std::shared_ptr<AudioClip>>>
      effects;
  std::size_t nextEffect = 0;
  CheerMaker cheer{sine};
  bool musicDone = false, cheerDone = false;
  std::vector<std::pair<std::shared_ptr<AudioClip>, std::promise<void>>> promises;

  /// Moves `made`'s samples into `clip` and tells whoever waits for it.
  void Deliver(const std::shared_ptr<AudioClip>& clip, std::shared_ptr<AudioClip> made) {
    clip->Samples = std::move(made->Samples);
    for (auto& [waiting, promise] : promises)
      if (waiting == clip) promise.set_value();
  }
};

SoundWorkshop::SoundWorkshop() : work(std::make_unique<Work>()) {
  const std::pair<std::shared_ptr<AudioClip>*, const char*> clips[] = {
      {&sounds.BGMusic, "BGMusic"},
      {&sounds.GrassHit, "GrassHit"},
      {&sounds.SandHit, "SandHit"},
      {&sounds.Kick, "Kick"},
      {&sounds.Cheer, "Cheer"}};
  for (const auto& [clip, name] : clips) {
    *clip = std::make_shared<AudioClip>();
    (*clip)->Name = name;
    (*clip)->SampleRate = SoundSampleRate;
    std::promise<void> promise;
    (*clip)->Pending = promise.get_future().share();
    work->promises.emplace_back(*clip, std::move(promise));
  }
  // A shot kicks, lands on grass or sand and may be cheered, in that order.
  work->effects = {
      {MakeKick, sounds.Kick}, {MakeGrassHit, sounds.GrassHit}, {MakeSandHit, sounds.SandHit}};
}

SoundWorkshop::~SoundWorkshop() = default;

bool SoundWorkshop::Done() const {
  return work->musicDone && work->nextEffect >= work->effects.size() && work->cheerDone;
}

bool SoundWorkshop::MakeNextPiece() {
  if (Done()) return false;
  if (!work->music.Done()) {
    work->music.NextBar();
  } else if (!work->musicDone) {
    work->Deliver(sounds.BGMusic, work->music.Clip());
    work->musicDone = true;
  } else if (work->nextEffect < work->effects.size()) {
    const auto& [make, clip] = work->effects[work->nextEffect++];
    work->Deliver(clip, make(work->sine));
  } else if (!work->cheer.Done()) {
    work->cheer.NextPiece();
  } else {
    work->Deliver(sounds.Cheer, work->cheer.Clip());
    work->cheerDone = true;
  }
  return true;
}

void SoundWorkshopRunner::Update() {
  // The first frame waits for no sound: the music starts a few frames later.
  if (++frames < 2) return;
  if (!Workshop || !Workshop->MakeNextPiece()) {
    Workshop.reset();
    SetEnabled(false);
  }
}

std::shared_ptr<AudioClip> MakeClip(std::string_view name) {
  const SineTable sine;
  if (name == "BGMusic") return MakeMusic(sine);
  if (name == "GrassHit") return MakeGrassHit(sine);
  if (name == "SandHit") return MakeSandHit(sine);
  if (name == "Kick") return MakeKick(sine);
  if (name == "Cheer") return MakeCheer(sine);
  Debug::LogWarning("Sounds: no clip named \"" + std::string(name) +
                    "\"; the names are BGMusic, GrassHit, SandHit, Kick and Cheer");
  return nullptr;
}
