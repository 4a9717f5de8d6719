#include "platform/decimal.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/log.h"

namespace {
__extension__ typedef unsigned __int128 U128;

constexpr U128 MaxMagnitude =
    (static_cast<U128>(1) << 127) - 1;  // the mantissa's range, both signs

constexpr std::array<std::uint64_t, 20> PowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();
constexpr int MaxChunkDigits = 19;  // 10^19 is the largest power of ten in 64 bits

/// Unsigned 384-bit integer, little-endian 64-bit limbs: room for a 128-bit mantissa times 10^56
/// (a dividend scaled for a 28-decimal quotient) or for the product of two mantissas.
struct Wide {
  std::array<std::uint64_t, 6> limbs{};

  static Wide From(U128 value) {
    Wide w;
    w.limbs[0] = static_cast<std::uint64_t>(value);
    w.limbs[1] = static_cast<std::uint64_t>(value >> 64);
    return w;
  }

  bool IsZero() const {
    return std::all_of(limbs.begin(), limbs.end(), [](std::uint64_t limb) { return limb == 0; });
  }
  bool IsOdd() const { return (limbs[0] & 1) != 0; }
  bool FitsMantissa() const {
    return std::all_of(limbs.begin() + 2, limbs.end(),
                       [](std::uint64_t limb) { return limb == 0; }) &&
           Low() <= MaxMagnitude;
  }
  U128 Low() const { return (static_cast<U128>(limbs[1]) << 64) | limbs[0]; }

  // Every caller stays inside 384 bits by construction (see the type comment), so carries out of
  // the top limb cannot happen.
  void MultiplySmall(std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : limbs) {
      const U128 product = static_cast<U128>(limb) * factor + carry;
      limb = static_cast<std::uint64_t>(product);
      carry = static_cast<std::uint64_t>(product >> 64);
    }
  }
  void MultiplyPowerOfTen(int digits) {
    for (; digits > 0; digits -= MaxChunkDigits)
      MultiplySmall(PowersOfTen[std::min(digits, MaxChunkDigits)]);
  }
  /// Divides in place and returns the remainder.
  std::uint64_t DivideSmall(std::uint64_t divisor) {
    U128 remainder = 0;
    for (int i = static_cast<int>(limbs.size()) - 1; i >= 0; --i) {
      const U128 part = (remainder << 64) | limbs[static_cast<std::size_t>(i)];
      limbs[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(part / divisor);
      remainder = part % divisor;
    }
    return static_cast<std::uint64_t>(remainder);
  }
  void AddOne() {
    for (std::uint64_t& limb : limbs)
      if (++limb != 0) break;
  }
  void Add(const Wide& o) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs.size(); ++i) {
      const U128 sum = static_cast<U128>(limbs[i]) + o.limbs[i] + carry;
      limbs[i] = static_cast<std::uint64_t>(sum);
      carry = static_cast<std::uint64_t>(sum >> 64);
    }
  }
  /// Requires *this >= o.
  void Subtract(const Wide& o) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limbs.size(); ++i) {
      const std::uint64_t before = limbs[i];
      limbs[i] = before - o.limbs[i] - borrow;
      borrow = (before < o.limbs[i] || (before == o.limbs[i] && borrow)) ? 1 : 0;
    }
  }
  bool Bit(int index) const {
    return ((limbs[static_cast<std::size_t>(index / 64)] >> (index % 64)) & 1) != 0;
  }
  void SetBit(int index) {
    limbs[static_cast<std::size_t>(index / 64)] |= std::uint64_t{1} << (index % 64);
  }

  friend std::strong_ordering operator<=>(const Wide& a, const Wide& b) {
    for (int i = static_cast<int>(a.limbs.size()) - 1; i >= 0; --i) {
      const auto index = static_cast<std::size_t>(i);
      if (a.limbs[index] != b.limbs[index]) return a.limbs[index] <=> b.limbs[index];
    }
    return std::strong_ordering::equal;
  }
};

Wide Multiply(U128 a, U128 b) {
  const std::uint64_t x[2] = {static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(a >> 64)};
  const std::uint64_t y[2] = {static_cast<std::uint64_t>(b), static_cast<std::uint64_t>(b >> 64)};
  Wide result;
  for (int i = 0; i < 2; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < 2; ++j) {
      const U128 t =
          static_cast<U128>(x[i]) * y[j] + result.limbs[static_cast<std::size_t>(i + j)] + carry;
      result.limbs[static_cast<std::size_t>(i + j)] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    result.limbs[static_cast<std::size_t>(i + 2)] = carry;
  }
  return result;
}

/// Shift-and-subtract long division by a divisor below 2^127, so the running remainder, doubled,
/// still fits in 128 bits. Quotient in place; returns the remainder.
U128 DivideLong(Wide& value, U128 divisor) {
  const Wide dividend = value;
  value = Wide{};
  U128 remainder = 0;
  for (int bit = 64 * static_cast<int>(dividend.limbs.size()) - 1; bit >= 0; --bit) {
    remainder = (remainder << 1) | (dividend.Bit(bit) ? 1 : 0);
    if (remainder >= divisor) {
      remainder -= divisor;
      value.SetBit(bit);
    }
  }
  return remainder;
}

/// What the digits dropped by a rounding step were worth, in units of the last digit kept.
enum class EDropped { ZERO, BELOW_HALF, HALF, ABOVE_HALF };

/// Classifies remainder / divisor, given what was dropped below it earlier (a sticky lower part).
EDropped Classify(U128 remainder, U128 divisor, EDropped below) {
  const U128 twice = remainder << 1;  // remainder < divisor < 2^127
  if (twice > divisor) return EDropped::ABOVE_HALF;
  if (twice == divisor) return below == EDropped::ZERO ? EDropped::HALF : EDropped::ABOVE_HALF;
  // Below half even with a lower part: a lower part only comes with an even divisor (10^k), where
  // 2 * remainder < divisor means remainder + 1 <= divisor / 2.
  return remainder == 0 && below == EDropped::ZERO ? EDropped::ZERO : EDropped::BELOW_HALF;
}

/// Divides by 10^digits, lowest digits first, folding every dropped digit into the result.
EDropped DropDigits(Wide& value, int digits, EDropped below) {
  for (; digits > 0; digits -= MaxChunkDigits) {
    const std::uint64_t divisor = PowersOfTen[std::min(digits, MaxChunkDigits)];
    below = Classify(value.DivideSmall(divisor), divisor, below);
  }
  return below;
}

/// Half to even: round up above half, and at exactly half only when the kept digit is odd.
void RoundKept(Wide& kept, EDropped dropped) {
  if (dropped == EDropped::ABOVE_HALF || (dropped == EDropped::HALF && kept.IsOdd())) kept.AddOne();
}
}  // namespace

/// The arithmetic core, a friend of Decimal so it can build values from raw parts.
struct DecimalMath {
  static U128 Magnitude(const Decimal& d) {
    // Mantissas stay within +-(2^127 - 1), so negating never overflows.
    return static_cast<U128>(d.mantissa < 0 ? -d.mantissa : d.mantissa);
  }

  static Decimal Make(bool negative, U128 magnitude, int scale) {
    const auto m = static_cast<Decimal::Mantissa>(magnitude);
    return {negative ? -m : m, scale};
  }

  static Decimal Saturated(bool negative, const char* operation) {
    Debug::LogError(std::string("Decimal overflow in ") + operation +
                    "; the result is saturated at " + (negative ? "the lowest" : "the largest") +
                    " value");
    return negative ? Decimal::Lowest() : Decimal::Max();
  }

  /// Turns an exact magnitude at `scale` (with `below` describing anything already cut off under
  /// it) into a Decimal: at most 28 decimals, and fewer when the mantissa would not fit. Every
  /// attempt rounds once from the exact value, so no result is rounded twice.
  static Decimal Fit(const Wide& exact, int scale, EDropped below, bool negative,
                     const char* operation) {
    for (int drop = std::max(0, scale - Decimal::MaxScale); drop <= scale; ++drop) {
      Wide kept = exact;
      RoundKept(kept, DropDigits(kept, drop, below));
      if (kept.FitsMantissa()) return Make(negative && !kept.IsZero(), kept.Low(), scale - drop);
    }
    return Saturated(negative, operation);
  }

  /// Both magnitudes at the larger of the two scales.
  static int Align(const Decimal& a, const Decimal& b, Wide& alignedA, Wide& alignedB) {
    const int scale = std::max(a.scale, b.scale);
    alignedA = Wide::From(Magnitude(a));
    alignedB = Wide::From(Magnitude(b));
    alignedA.MultiplyPowerOfTen(scale - a.scale);
    alignedB.MultiplyPowerOfTen(scale - b.scale);
    return scale;
  }

  static Decimal Add(const Decimal& a, const Decimal& b, bool subtract, const char* operation) {
    Wide x, y;
    const int scale = Align(a, b, x, y);
    const bool negativeA = a.mantissa < 0;
    const bool negativeB = (b.mantissa < 0) != subtract;
    if (negativeA == negativeB) {
      x.Add(y);
      return Fit(x, scale, EDropped::ZERO, negativeA, operation);
    }
    if (x >= y) {
      x.Subtract(y);
      return Fit(x, scale, EDropped::ZERO, negativeA, operation);
    }
    y.Subtract(x);
    return Fit(y, scale, EDropped::ZERO, negativeB, operation);
  }

  static Decimal MultiplyValues(const Decimal& a, const Decimal& b) {
    return Fit(Multiply(Magnitude(a), Magnitude(b)), a.scale + b.scale, EDropped::ZERO,
               (a.mantissa < 0) != (b.mantissa < 0), "multiplication");
  }

  static Decimal DivideValues(const Decimal& a, const Decimal& b) {
    if (b.mantissa == 0) {
      Debug::LogError("Decimal division by zero; the result is 0");
      return {};
    }
    const bool negative = (a.mantissa < 0) != (b.mantissa < 0);
    // Quotient at 28 decimals: (ma / 10^sa) / (mb / 10^sb) * 10^28 = ma * 10^(28 + sb - sa) / mb.
    Wide quotient = Wide::From(Magnitude(a));
    quotient.MultiplyPowerOfTen(Decimal::MaxScale + b.scale - a.scale);
    const U128 divisor = Magnitude(b);
    const U128 remainder = DivideLong(quotient, divisor);
    Decimal result = Fit(quotient, Decimal::MaxScale, Classify(remainder, divisor, EDropped::ZERO),
                         negative, "division");
    // Drop the trailing zeros of the 28-decimal quotient, keeping at least the natural scale.
    const int naturalScale = std::max(0, a.scale - b.scale);
    while (result.scale > naturalScale && result.mantissa % 10 == 0) {
      result.mantissa /= 10;
      --result.scale;
    }
    return result;
  }

  static Decimal RoundValue(const Decimal& value, int decimals) {
    if (value.scale <= decimals) return value;
    Wide kept = Wide::From(Magnitude(value));
    RoundKept(kept, DropDigits(kept, value.scale - decimals, EDropped::ZERO));
    // Rounding a mantissa of fewer digits up by one cannot leave the mantissa range.
    return Make(value.mantissa < 0 && !kept.IsZero(), kept.Low(), decimals);
  }

  static std::strong_ordering Compare(const Decimal& a, const Decimal& b) {
    const int signA = (a.mantissa > 0) - (a.mantissa < 0);
    const int signB = (b.mantissa > 0) - (b.mantissa < 0);
    if (signA != signB) return signA <=> signB;
    Wide x, y;
    Align(a, b, x, y);
    return signA >= 0 ? x <=> y : y <=> x;
  }

  static std::optional<Decimal> Parse(std::string_view text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    Wide magnitude;
    int digits = 0;
    int significant = 0;
    int decimals = 0;
    bool seenPoint = false;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '.' && !seenPoint) {
        seenPoint = true;
        continue;
      }
      if (c < '0' || c > '9') return std::nullopt;
      ++digits;
      // 100 significant digits is far past any value the type holds; stop before the Wide fills up.
      if ((c != '0' || !magnitude.IsZero()) && ++significant > 100) return std::nullopt;
      magnitude.MultiplySmall(10);
      magnitude.Add(Wide::From(static_cast<U128>(c - '0')));
      if (seenPoint) ++decimals;
    }
    if (digits == 0) return std::nullopt;
    // Round to 28 decimals first; any further shortening means the value is out of range.
    Wide kept = magnitude;
    const int drop = std::max(0, decimals - Decimal::MaxScale);
    RoundKept(kept, DropDigits(kept, drop, EDropped::ZERO));
    if (!kept.FitsMantissa()) return std::nullopt;
    return Make(negative && !kept.IsZero(), kept.Low(), decimals - drop);
  }
};

std::optional<Decimal> Decimal::FromString(std::string_view text) {
  return DecimalMath::Parse(text);
}

Decimal Decimal::Max() { return {static_cast<Mantissa>(MaxMagnitude), 0}; }

Decimal Decimal::Lowest() { return {-static_cast<Mantissa>(MaxMagnitude), 0}; }

Decimal Decimal::Min(const Decimal& a, const Decimal& b) { return b < a ? b : a; }

Decimal Decimal::Round(const Decimal& value, int decimals) {
  if (decimals < 0 || decimals > MaxScale) {
    Debug::LogError("Decimal::Round needs 0..28 decimals; got " + std::to_string(decimals) +
                    ", clamped");
    decimals = std::clamp(decimals, 0, MaxScale);
  }
  return DecimalMath::RoundValue(value, decimals);
}

Decimal Decimal::operator-() const { return {-mantissa, scale}; }

Decimal operator+(const Decimal& a, const Decimal& b) {
  return DecimalMath::Add(a, b, false, "addition");
}

Decimal operator-(const Decimal& a, const Decimal& b) {
  return DecimalMath::Add(a, b, true, "subtraction");
}

Decimal operator*(const Decimal& a, const Decimal& b) { return DecimalMath::MultiplyValues(a, b); }

Decimal operator/(const Decimal& a, const Decimal& b) { return DecimalMath::DivideValues(a, b); }

bool operator==(const Decimal& a, const Decimal& b) { return DecimalMath::Compare(a, b) == 0; }

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  return DecimalMath::Compare(a, b);
}

std::string Decimal::ToString() const {
  // Decimal digits of the magnitude, 19 at a time from the low end.
  U128 magnitude = DecimalMath::Magnitude(*this);
  std::string digits;
  do {
    std::uint64_t chunk = static_cast<std::uint64_t>(magnitude % PowersOfTen[MaxChunkDigits]);
    magnitude /= PowersOfTen[MaxChunkDigits];
    for (int i = 0; i < MaxChunkDigits && (chunk != 0 || magnitude != 0); ++i) {
      digits += static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  } while (magnitude != 0);
  // Leading zeros so there is one digit before the point: 5 at scale 2 is "0.05".
  while (digits.size() < static_cast<std::size_t>(scale) + 1) digits += '0';
  std::reverse(digits.begin(), digits.end());
  if (scale > 0) digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
  return mantissa < 0 ? "-" + digits : digits;
}

std::int32_t Decimal::ToInt32() const {
  Decimal::Mantissa whole = mantissa;
  for (int i = 0; i < scale; ++i) whole /= 10;  // truncates toward zero
  if (whole > std::numeric_limits<std::int32_t>::max() ||
      whole < std::numeric_limits<std::int32_t>::min()) {
    Debug::LogWarning("Decimal " + ToString() + " is outside the int range; saturated");
    return whole > 0 ? std::numeric_limits<std::int32_t>::max()
                     : std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(whole);
}
