/*
 * Checks decimal arithmetic by value, by printed text and by scale, since two equal decimals may
 * carry different numbers of decimals. Literals go through the parser by way of a small helper,
 * and tables of cases feed the checks. Results that leave the range are expected to fall back to a
 * limit or to zero and to log a line, which the tests capture with the echo switched off.
 */
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "platform/log.h"

// Readable failure messages; found by argument-dependent lookup, so it sits beside Decimal.
static void PrintTo(const Decimal& value, std::ostream* out) { *out << value.ToString(); }

namespace {

// Parses a literal for the tests. Malformed text records a failure and yields zero, so the calling
// test goes on instead of reading an empty optional.
Decimal D(const char* text) {
  const std::optional<Decimal> value = Decimal::FromString(text);
  EXPECT_TRUE(value.has_value()) << "bad test literal " << text;
  return value.value_or(Decimal{});
}

// The shop's upgrade price for level L: whole thousands, rounded half to even, capped at 50000.
Decimal UpgradePrice(int level) {
  // Level 1 gives (2000 - 501) / 1000 = 1.499, which rounds to 1 and so to 1000. Level 25 gives
  // 49.499 and 49000; level 26 gives 51.499, so 51000, which the cap turns into 50000.
  const Decimal thousands = (Decimal(level) * 2000 - 501) / 1000;
  return Decimal::Min(Decimal::Round(thousands, 0) * 1000, 50000);
}

TEST(DecimalPrices, UpgradePriceFormula) {
  const struct {
    int level;
    int price;
  } cases[] = {{1, 1000}, {2, 3000}, {3, 5000}, {10, 19000}, {25, 49000}, {26, 50000}, {40, 50000}};
  for (const auto& c : cases) {
    EXPECT_EQ(UpgradePrice(c.level), Decimal(c.price)) << "level " << c.level;
    EXPECT_EQ(UpgradePrice(c.level).ToInt32(), c.price) << "level " << c.level;
  }
  // Text shows what equality cannot: the price carries no trailing decimals after the division and
  // the rounding.
  EXPECT_EQ(UpgradePrice(1).ToString(), "1000");
  EXPECT_EQ(UpgradePrice(25).ToString(), "49000");
  EXPECT_EQ(UpgradePrice(26).ToString(), "50000");
}

TEST(DecimalArithmetic, ExactResultsAndScales) {
  // Each result is compared as text so that its scale counts too: 1.5 * 2 keeps one decimal and
  // prints 3.0. With 28 decimals at most, 0.00000000000001 * 0.000000000000025 is 2.5 units of the
  // last place, a tie that goes to the even 2.
  const struct {
    Decimal result;
    const char* text;
  } cases[] = {
      {Decimal(1000), "1000"},
      {Decimal(-7), "-7"},
      {D("0.1") + D("0.2"), "0.3"},
      {D("1.5") * 2, "3.0"},
      {D("-0.05"), "-0.05"},
      {D("10") - D("10.25"), "-0.25"},
      {Decimal(1499) / 1000, "1.499"},
      {Decimal(49000) / 1000, "49"},
      {D("4.00") / 2, "2.00"},
      {Decimal(1) / 8, "0.125"},
      {Decimal(-1) / 4, "-0.25"},
      {Decimal(1) / 3, "0.3333333333333333333333333333"},
      {Decimal(2) / 3, "0.6666666666666666666666666667"},
      {Decimal(-2) / 3, "-0.6666666666666666666666666667"},
      {D("0.0000000000000000000000000001") / 2, "0.0000000000000000000000000000"},
      {D("0.0000000000000000000000000003") / 2, "0.0000000000000000000000000002"},
      // Intermediate products past 128 bits still round once to 28 decimals.
      {D("1.0000000000000000000000000001") * D("1.0000000000000000000000000001"),
       "1.0000000000000000000000000002"},
      {D("0.00000000000001") * D("0.000000000000025"), "0.0000000000000000000000000002"},
      // Past the mantissa at the natural scale: fewer decimals, halves to even.
      {D("100000000000000000000000000000000000000") + D("0.5"),
       "100000000000000000000000000000000000000"},
      {D("0.00000000000000000000000000015"), "0.0000000000000000000000000002"},
      {Decimal(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Decimal(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result.ToString(), c.text);

  EXPECT_EQ((Decimal(1499) / 1000), D("1.499"));
  EXPECT_EQ((Decimal(1499) / 1000).Scale(), 3);
  EXPECT_EQ(Decimal::Round(Decimal(49000) / 1000, 0).Scale(), 0);
}

TEST(DecimalArithmetic, ComparesByValue) {
  EXPECT_EQ(D("1.0"), Decimal(1));
  EXPECT_EQ(D("-0.00"), Decimal(0));
  EXPECT_LT(Decimal(1), D("1.01"));
  EXPECT_GT(D("-0.5"), Decimal(-1));
  EXPECT_LT(Decimal(-2), D("-1.999"));
  // The two differ by one unit in the 28th decimal, the last a value can hold, so comparison must
  // not round.
  EXPECT_NE(D("0.1"), D("0.1000000000000000000000000001"));
  // Both arguments are equal, so only the scale tells which one came back.
  EXPECT_EQ(Decimal::Min(D("2.50"), D("2.5")).Scale(), 2) << "ties keep the first";
  EXPECT_EQ(Decimal::Min(Decimal(3), D("-3")), Decimal(-3));
}

TEST(DecimalArithmetic, RoundsHalfToEven) {
  const struct {
    const char* value;
    int decimals;
    const char* expected;
  } cases[] = {
      {"2.5", 0, "2"},       {"3.5", 0, "4"},    {"-2.5", 0, "-2"},    {"-3.5", 0, "-4"},
      {"2.5000001", 0, "3"}, {"2.4999", 0, "2"}, {"1.005", 2, "1.00"}, {"1.015", 2, "1.02"},
      {"0.4", 0, "0"},       {"-0.4", 0, "0"},   {"1.2", 3, "1.2"},    {"9.99", 1, "10.0"},
  };
  // Rounding to more decimals than a value has adds no zeros, so 1.2 to 3 stays 1.2, and -0.4
  // becomes 0 without a minus sign.
  for (const auto& c : cases)
    EXPECT_EQ(Decimal::Round(D(c.value), c.decimals).ToString(), c.expected)
        << c.value << " to " << c.decimals;
}

TEST(DecimalArithmetic, ToInt32TruncatesAndSaturates) {
  EXPECT_EQ(D("3.99").ToInt32(), 3);
  EXPECT_EQ(D("-3.99").ToInt32(), -3);
  EXPECT_EQ(Decimal(std::numeric_limits<std::int32_t>::min()).ToInt32(),
            std::numeric_limits<std::int32_t>::min());

  // The warnings below are provoked on purpose, so they are kept off the output. The capture
  // begins after the conversions that fit, which leaves just the two that saturate.
  Debug::SetEcho(false);
  LogCapture capture;
  EXPECT_EQ(Decimal(3000000000LL).ToInt32(), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Decimal(-3000000000LL).ToInt32(), std::numeric_limits<std::int32_t>::min());
  Debug::SetEcho(true);
  EXPECT_EQ(capture.Lines().size(), 2u);
  for (const LogLine& line : capture.Lines()) EXPECT_EQ(line.level, ELogLevel::WARNING);
}

TEST(DecimalArithmetic, OverflowAndDivisionByZeroLogAndFallBack) {
  Debug::SetEcho(false);
  LogCapture capture;
  EXPECT_EQ(Decimal::Max() * 2, Decimal::Max());
  EXPECT_EQ(Decimal::Lowest() - 1, Decimal::Lowest());
  // The product is -10^40, far beyond the limit of about 1.7 * 10^38, and the sign of the true
  // result picks the lower end.
  EXPECT_EQ(D("100000000000000000000") * D("-100000000000000000000"), Decimal::Lowest());
  EXPECT_EQ(Decimal::Max() / D("0.5"), Decimal::Max());
  EXPECT_EQ(Decimal(5) / 0, Decimal(0));
  Debug::SetEcho(true);
  // One line for each of the five operations above. The assertion stops the test if the count is
  // off.
  ASSERT_EQ(capture.Lines().size(), 5u);
  for (const LogLine& line : capture.Lines()) EXPECT_EQ(line.level, ELogLevel::ERROR);
  EXPECT_TRUE(capture.ContainsFragment("division by zero"));

  // The extremes themselves are fine.
  EXPECT_EQ(Decimal::Max().ToString(), "170141183460469231731687303715884105727");
  // The range is symmetric, so negating the largest value does not overflow.
  EXPECT_EQ(-Decimal::Max(), Decimal::Lowest());
  EXPECT_EQ(Decimal::Max() - Decimal::Max(), Decimal(0));
}

TEST(DecimalParsing, RejectsMalformedText) {
  // The last text is one more than the largest value, so it is refused and not clamped as
  // arithmetic would do.
  for (const char* text : {"", "-", ".", "1.2.3", "12a", "1e5", " 1", "1,000",
                           "170141183460469231731687303715884105728"})
    EXPECT_FALSE(Decimal::FromString(text).has_value()) << '"' << text << '"';
  // A plus sign, a trailing point and a leading point are accepted, as long as there is a digit.
  EXPECT_EQ(D("+7."), Decimal(7));
  EXPECT_EQ(D("-.5"), D("-0.5"));
}

}  // namespace
