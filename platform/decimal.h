// Exact decimal arithmetic for prices and coin sums, where binary floats would round 0.1 + 0.2
// wrongly. A value is a signed 128-bit mantissa over a power of ten, 10^0..10^28 (the scale); plain
// value type. Used by the shop's price formulas and the wallet, in the per-frame step of the
// screens that show them.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Results keep every digit they can: + and - keep the larger scale, * adds scales, / keeps the
/// fewest digits that state the exact quotient (at least the dividend's scale minus the divisor's).
/// Digits past 28 decimals round half to even. A result past the mantissa range saturates at
/// Max/Lowest with a logged error; nothing here is undefined behaviour or throws.
class Decimal {
 public:
  __extension__ typedef __int128 Mantissa;

  static constexpr int MaxScale = 28;

  constexpr Decimal() = default;
  /// Any integer, exactly.
  template <std::integral T>
  constexpr Decimal(T value)
      : mantissa(static_cast<Mantissa>(value)) {}  // NOLINT(google-explicit-constructor)
  /// Floats would bring their binary rounding in; build decimals from integers or text instead.
  template <std::floating_point T>
  Decimal(T) = delete;

  /// Parses "-12.345" style text: an optional sign, digits, optionally '.' and more digits (no
  /// exponent, no separators). More than 28 decimals round half to even. Empty, malformed or
  /// out-of-range text gives nullopt; the caller logs with its own context.
  static std::optional<Decimal> FromString(std::string_view text);

  /// Largest and smallest values, +-(2^127 - 1), where overflowing results saturate.
  static Decimal Max();
  static Decimal Lowest();

  /// The smaller of two values (by value; the first when equal).
  static Decimal Min(const Decimal& a, const Decimal& b);
  /// `value` rounded to `decimals` places (0..28), halves to the even neighbour; the result has
  /// scale `decimals` unless `value` already had fewer. Round(2.5, 0) == 2, Round(3.5, 0) == 4.
  static Decimal Round(const Decimal& value, int decimals);

  Decimal operator-() const;
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  /// Logs an error and gives 0 when b is zero.
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
  Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
  Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
  Decimal& operator/=(const Decimal& o) { return *this = *this / o; }

  /// Compare values, not digits: 1.0 == 1.
  friend bool operator==(const Decimal& a, const Decimal& b);
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

  /// Digits with '-' for negatives and '.' followed by exactly `Scale()` decimals when the scale is
  /// above zero: "1000", "-0.05", "3.0".
  std::string ToString() const;
  /// Truncates toward zero; outside the int range logs a warning and saturates.
  std::int32_t ToInt32() const;

  /// Number of decimal places kept, 0..28.
  int Scale() const { return scale; }

 private:
  constexpr Decimal(Mantissa mantissa_, int scale_) : mantissa(mantissa_), scale(scale_) {}
  friend struct DecimalMath;

  Mantissa mantissa = 0;
  int scale = 0;
};
