// String helpers of the interface: Truncate keeps the first characters of a label's text, and
// ShortAmount writes a soft-currency amount for a label laid out for five characters. Pure
// functions, used by the currency display whenever it redraws (after each currency change).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Code::Game::Util {

struct StringExt {
  /// `value` itself when it is empty or has at most `maxLength` characters (bytes: amounts are
  /// ASCII), otherwise its first `maxLength` characters. A negative `maxLength` keeps nothing.
  static std::string Truncate(std::string_view value, int maxLength);

  /// The soft-currency form: up to five characters in full ("99999", "-1234"); six characters as
  /// the whole thousands and " K" ("100000" -> "100 K", "-12345" -> "-12 K"); seven or more as
  /// millions or billions, cut (not rounded) like the thousands, with one decimal below ten:
  /// 1234567 -> "1.2 M", 12345678 -> "12 M", 123456789 -> "123 M", 2147483647 -> "2.1 B". These
  /// take five characters at most; a negative amount of seven or more characters (reached only by
  /// 32-bit wrap-around) takes one more for its sign ("-1.2 M").
  static std::string ShortAmount(std::int32_t amount);
};

}  // namespace Code::Game::Util
