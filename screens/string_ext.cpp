#include "screens/string_ext.h"

namespace Code::Game::Util {

std::string StringExt::Truncate(std::string_view value, int maxLength) {
  if (value.empty() || static_cast<long long>(value.size()) <= maxLength) return std::string(value);
  return std::string(value.substr(0, maxLength < 0 ? 0 : static_cast<std::size_t>(maxLength)));
}

namespace {
/// `magnitude` in units of `unit` (1e6 or 1e9), cut to one decimal below ten units and to whole
/// units above, followed by " " and `suffix`.
std::string Scaled(std::int64_t magnitude, std::int64_t unit, const char* suffix) {
  const std::int64_t whole = magnitude / unit;
  std::string text = std::to_string(whole);
  if (whole < 10) text += "." + std::to_string(magnitude % unit / (unit / 10));
  return text + " " + suffix;
}
}  // namespace

std::string StringExt::ShortAmount(std::int32_t amount) {
  const std::string s = std::to_string(amount);
  if (s.size() <= 5) return Truncate(s, 5);
  if (s.size() == 6) return Truncate(s, 3) + " K";
  const bool negative = amount < 0;
  const std::int64_t magnitude = negative ? -static_cast<std::int64_t>(amount) : amount;
  // Seven or more characters: at least 1,000,000 (or a six-digit amount with its minus sign).
  std::string text;
  if (magnitude >= 1'000'000'000)
    text = Scaled(magnitude, 1'000'000'000, "B");
  else if (magnitude >= 1'000'000)
    text = Scaled(magnitude, 1'000'000, "M");
  else
    text = std::to_string(magnitude / 1000) + " K";  // "-123456": -123 K
  return negative ? "-" + text : text;
}

}  // namespace Code::Game::Util
