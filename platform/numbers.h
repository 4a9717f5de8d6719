// The numbers service: scalar helpers (interpolation, clamping, damping, rounding), the seedable
// process-wide random generator and locale-aware whole-number formatting for the interface.
// Stateless apart from `Random` and `NumberLocale`, which live in function-local statics (main
// thread only). Used from every frame step: behaviours' per-frame and fixed steps, tweens, and the
// screens' labels.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/math.h"

namespace Mathf {
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
/// Smallest positive float (denormal), the floor of the tolerance in `Approximately`.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

/// a..b at t, with t clamped to 0..1.
float Lerp(float a, float b, float t);
/// a..b at t, extrapolating when t is outside 0..1.
float LerpUnclamped(float a, float b, float t);
/// Where v lies between a and b, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float v);
float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);
/// Adds one, staying at the largest value instead of overflowing (for counters the game keeps).
inline void SaturatingIncrement(std::int32_t& counter) {
  if (counter < std::numeric_limits<std::int32_t>::max()) ++counter;
}
/// t wrapped into 0..length (length > 0; returns 0 otherwise). Negative t wraps upwards: Repeat(-1,
/// 4) == 3.
float Repeat(float t, float length);
/// Rises 0..length then falls back to 0, period 2 * length; defined for negative t by the same
/// wrap.
float PingPong(float t, float length);

/// Moves `current` towards `target` like a critically damped spring that settles in about
/// `smoothTime` seconds, never overshooting. `currentVelocity` (units/s) carries the spring's state
/// between calls; `maxSpeed` (units/s, pass Infinity for none) caps the speed; `deltaTime` is the
/// step in seconds (0 or less leaves everything unchanged). All six arguments are required because
/// C++ cannot default `maxSpeed` ahead of `deltaTime`.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime);
/// As above for a point: the speed cap applies to the length of the velocity, and the spring stops
/// at the target instead of passing it.
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                   float maxSpeed, float deltaTime);

/// Nearest whole number, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -0.5 -> -0); NaN and
/// infinities are returned unchanged. Independent of the floating-point rounding mode.
double RoundToEven(double value);
/// RoundToEven as an int, saturating at the int range; NaN gives 0.
int RoundToInt(float value);
/// `value` truncated toward zero, saturating at the int range; NaN gives 0. For figures taken from
/// the world (distances, heights, rewards), which no range bounds.
int SaturatingToInt(double value);
/// True when a and b differ by less than a millionth of the larger magnitude (or by a denormal near
/// zero).
bool Approximately(float a, float b);
}  // namespace Mathf

/// A deterministic random stream: xoshiro256** seeded through splitmix64. Its output depends only
/// on the seed, never on the standard library, so every build (g++/libstdc++, em++/libc++) draws
/// the same numbers. A value type: copy it to fork a stream.
class RandomStream {
 public:
  explicit RandomStream(std::uint64_t seed = 1);
  /// A stream with the raw generator state given (not all zero); for checking against reference
  /// output.
  static RandomStream FromState(const std::array<std::uint64_t, 4>& state);

  std::uint64_t NextU64();
  /// Uniform integer in [minInclusive, maxExclusive), unbiased; minInclusive when the range is
  /// empty.
  int Range(int minInclusive, int maxExclusive);
  /// Uniform float in [minInclusive, maxInclusive] (either order).
  float Range(float minInclusive, float maxInclusive);
  /// Uniform float in [0, 1], both ends reachable.
  float Value();

 private:
  std::array<std::uint64_t, 4> state{};
};

/// The game's one shared random generator (a named engine service). Its stream lives in a
/// function-local static inside numbers.cpp, seeded with 1 until `Seed` is called, so headless runs
/// repeat exactly. Main thread only.
class Random {
 public:
  /// Restarts the shared stream; the same seed gives the same sequence on every build.
  static void Seed(std::uint64_t seed);
  /// Uniform integer in [minInclusive, maxExclusive); minInclusive when maxExclusive <=
  /// minInclusive.
  static int Range(int minInclusive, int maxExclusive);
  /// Uniform float in [min, max], both ends included.
  static float Range(float min, float max);
  /// Uniform float in [0, 1].
  static float Value();

 private:
  static RandomStream& Stream();
};

/// Separators used when numbers are shown to the player. English ("1,234.5") until the game sets
/// another; the current one lives in a function-local static in numbers.cpp. Main thread only.
struct NumberLocale {
  std::string groupSeparator = ",";
  std::string decimalSeparator = ".";

  static const NumberLocale& Current();
  static void SetCurrent(NumberLocale locale);
};

/// `value` rounded to a whole number (halves away from zero) with the current locale's group
/// separator every three digits: 1234.5 -> "1,235", -0.4 -> "0". NaN gives "NaN", infinities
/// "Infinity" and
/// "-Infinity"; values past the 64-bit range print the rounded double's exact digits.
std::string FormatN0(double value);
