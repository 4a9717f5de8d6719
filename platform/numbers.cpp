#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace Mathf {
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

float Clamp(float value, float min, float max) {
  return value < min ? min : (value > max ? max : value);
}

int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }

float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Repeat(float t, float length) {
  if (!(length > 0)) return 0.0f;
  // The clamp absorbs the rounding of t / length for t just below a multiple of length.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  return length - std::fabs(Repeat(t, length * 2.0f) - length);
}

namespace {
// Shared by both SmoothDamp overloads: the spring constant and the decay over one step, from the
// cubic approximation of exp(-x) that stays accurate for the step sizes frames use (x below ~1).
struct Spring {
  float omega;  // 1/s
  float decay;  // dimensionless, 0..1
};

Spring MakeSpring(float smoothTime, float deltaTime) {
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  return {omega, 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x)};
}

// A smooth time of zero would make the spring infinitely stiff; 0.1 ms is already a snap.
constexpr float MinSmoothTime = 0.0001f;  // s
}  // namespace

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(MinSmoothTime, smoothTime);
  const Spring spring = MakeSpring(smoothTime, deltaTime);
  const float originalTarget = target;
  // Chasing a nearer stand-in target caps the speed: the spring's lag behind a moving goal is
  // speed * smoothTime, so a lag of at most maxSpeed * smoothTime means a speed of at most
  // maxSpeed.
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (currentVelocity + spring.omega * change) * deltaTime;
  currentVelocity = (currentVelocity - spring.omega * temp) * spring.decay;
  float output = target + (change + temp) * spring.decay;
  if ((originalTarget - current) * (output - originalTarget) > 0) {
    // Passed the target this step: stop on it, at rest, so the next step does not swing back.
    output = originalTarget;
    currentVelocity = 0.0f;
  }
  return output;
}

Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                   float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(MinSmoothTime, smoothTime);
  const Spring spring = MakeSpring(smoothTime, deltaTime);
  const Vector3 originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  Vector3 change = current - target;
  const float squaredLength = change.SqrLength();
  if (squaredLength > maxChange * maxChange)
    change = change * (maxChange / std::sqrt(squaredLength));
  target = current - change;
  const Vector3 temp = (currentVelocity + change * spring.omega) * deltaTime;
  currentVelocity = (currentVelocity - temp * spring.omega) * spring.decay;
  Vector3 output = target + (change + temp) * spring.decay;
  if (Vector3::Dot(originalTarget - current, output - originalTarget) > 0) {
    output = originalTarget;
    currentVelocity = Vector3::Zero();
  }
  return output;
}

double RoundToEven(double value) {
  // From 2^52 up every double is whole; below it, value - floor(value) is exact.
  if (!std::isfinite(value) || std::fabs(value) >= 4503599627370496.0) return value;
  const double below = std::floor(value);
  const double fraction = value - below;
  double result = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) result = below + 1.0;
  // Keep the sign of a value that rounds to zero (-0.4 -> -0), as the hardware rounding does.
  return result == 0.0 ? std::copysign(0.0, value) : result;
}

int RoundToInt(float value) {
  const double rounded = RoundToEven(value);
  if (std::isnan(rounded)) return 0;
  if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}

int SaturatingToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
}  // namespace Mathf

namespace {
std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}
}  // namespace

RandomStream::RandomStream(std::uint64_t seed) {
  // splitmix64 spreads any seed (0 included) into a well-mixed, never all-zero state.
  for (std::uint64_t& word : state) word = SplitMix64(seed);
}

RandomStream RandomStream::FromState(const std::array<std::uint64_t, 4>& state) {
  RandomStream stream;
  stream.state = state;
  return stream;
}

std::uint64_t RandomStream::NextU64() {
  const std::uint64_t result = RotateLeft(state[1] * 5, 7) * 9;
  const std::uint64_t shifted = state[1] << 17;
  state[2] ^= state[0];
  state[3] ^= state[1];
  state[1] ^= state[2];
  state[0] ^= state[3];
  state[2] ^= shifted;
  state[3] = RotateLeft(state[3], 45);
  return result;
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const auto span =
      static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Lemire's multiply-shift: the high half of draw * span is uniform in [0, span) once draws whose
  // low half falls in the short first stretch (2^32 mod span values) are rejected.
  auto draw = static_cast<std::uint32_t>(NextU64() >> 32);
  std::uint64_t product = static_cast<std::uint64_t>(draw) * span;
  auto low = static_cast<std::uint32_t>(product);
  if (low < span) {
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      draw = static_cast<std::uint32_t>(NextU64() >> 32);
      product = static_cast<std::uint64_t>(draw) * span;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                          static_cast<std::int64_t>(product >> 32));
}

float RandomStream::Range(float minInclusive, float maxInclusive) {
  const float result = minInclusive + (maxInclusive - minInclusive) * Value();
  // Float rounding of the sum may step just past an end; keep the promise of the closed range.
  return Mathf::Clamp(result, std::min(minInclusive, maxInclusive),
                      std::max(minInclusive, maxInclusive));
}

float RandomStream::Value() {
  // 24 random bits over 2^24 - 1: every step is exactly representable and both 0 and 1 occur.
  return static_cast<float>(NextU64() >> 40) / 16777215.0f;
}

RandomStream& Random::Stream() {
  static RandomStream stream{1};
  return stream;
}

void Random::Seed(std::uint64_t seed) { Stream() = RandomStream(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
  return Stream().Range(minInclusive, maxExclusive);
}

float Random::Range(float min, float max) { return Stream().Range(min, max); }

float Random::Value() { return Stream().Value(); }

namespace {
NumberLocale& CurrentLocale() {
  static NumberLocale locale;
  return locale;
}
}  // namespace

const NumberLocale& NumberLocale::Current() { return CurrentLocale(); }

void NumberLocale::SetCurrent(NumberLocale locale) { CurrentLocale() = std::move(locale); }

std::string FormatN0(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // std::round takes halves away from zero; -0.4 becomes -0, which is not negative below.
  const double rounded = std::round(value);
  const bool negative = rounded < 0;
  const double magnitude = std::fabs(rounded);
  std::string digits;
  if (magnitude < 18446744073709551616.0) {  // 2^64: the conversion below is defined
    digits = std::to_string(static_cast<std::uint64_t>(magnitude));
  } else {
    // A whole double up to ~1.8e308 has at most 309 digits; printf prints them exactly, and with no
    // decimal point the C locale's separators never appear.
    char buffer[320];
    const int length = std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    digits.assign(buffer, static_cast<std::size_t>(
                              std::clamp(length, 0, static_cast<int>(sizeof buffer) - 1)));
  }

  const std::string& separator = NumberLocale::Current().groupSeparator;
  std::string text;
  text.reserve(digits.size() + (digits.size() / 3) * separator.size() + 1);
  if (negative) text += '-';
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += separator;
    text += digits[i];
  }
  return text;
}
