// A command line read against a table of options, for the game and the server alike. Each row
// names an option, its value's placeholder and help, and how its value is taken; the usage text is
// made from the same rows, so no option can be missing from the help. Standard library only: the
// server uses it without any other engine or game code.
//
//   CommandLine line;
//   const std::vector<CommandOption> options = {
//       {"--headless", "", "no window", "", SwitchOn(line.Headless)},
//       {"--seed", "N", "seed of the random numbers", "a whole number from 0 to 9",
//        StoreInto(line.Seed, WholeNumberIn(0, 9))},
//   };
//   if (!ReadCommandOptions(args, options, error)) ...  // "--seed needs a whole number ..."
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CommandOption {
  std::string Name;         // "--seed"
  std::string Placeholder;  // the value in the usage ("N"); empty: a switch, which takes no value
  std::string Help;         // the usage's description, '\n' between its lines; empty: not listed
  std::string Needs;        // what a missing or refused value should be: "a whole number ..."
  /// Takes the value (a switch gets ""); false refuses it. Keeps nothing of a refused value.
  std::function<bool(const std::string& value)> Take;
};

/// Reads `args` in order against `options`: a switch alone, any other option with the argument
/// after it. Stops at the first fault and says it in `error`: "unknown option X", "X needs <Needs>"
/// (no value left) or "X needs <Needs> (got "V")".
bool ReadCommandOptions(const std::vector<std::string>& args,
                        const std::vector<CommandOption>& options, std::string& error);

/// The listed options as usage lines: "  NAME PLACEHOLDER", then the help in a column four spaces
/// past the longest of them, its further lines in the same column.
std::string CommandOptionsUsage(const std::vector<CommandOption>& options);

// --- Reading values: each gives none for text it refuses.

/// A finite decimal number (C locale: "1e3", "-0.5"), the whole text: no spaces around it, no NaN,
/// no infinity.
std::optional<double> ParseDecimal(std::string_view text);
/// A decimal from `min` to `max` (both included).
std::optional<double> ParseDecimalIn(std::string_view text, double min, double max);
/// A whole number from `min` to `max`, written as any decimal ("2e0" is one, "1.5" is not). Keep
/// the range within 2^53, where doubles count exactly.
std::optional<long long> ParseWholeNumberIn(std::string_view text, double min, double max);

// --- Takes for the table: `StoreInto(target, read)` keeps what `read` gives.

inline auto DecimalIn(double min, double max) {
  return [min, max](std::string_view text) { return ParseDecimalIn(text, min, max); };
}
inline auto WholeNumberIn(double min, double max) {
  return [min, max](std::string_view text) { return ParseWholeNumberIn(text, min, max); };
}
/// Any text but the empty one.
inline auto NonEmptyText() {
  return [](std::string_view text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
  };
}
/// Any text, the empty one too.
inline auto AnyText() {
  return [](std::string_view text) { return std::optional<std::string>(text); };
}

namespace option_detail {
template <typename Target, typename Value>
void Assign(Target& target, const Value& value) {
  target = static_cast<Target>(value);
}
template <typename Target, typename Value>
void Assign(std::optional<Target>& target, const Value& value) {
  target = static_cast<Target>(value);
}
}  // namespace option_detail

/// Keeps what `read(value)` gives in `target` (converted to its type: an optional is set); refuses
/// the value when `read` gives none. `target` must outlive the table.
template <typename Target, typename Read>
std::function<bool(const std::string&)> StoreInto(Target& target, Read read) {
  return [&target, read](const std::string& text) {
    const auto value = read(text);
    if (!value) return false;
    option_detail::Assign(target, *value);
    return true;
  };
}

/// A switch's take: sets `flag`.
inline std::function<bool(const std::string&)> SwitchOn(bool& flag) {
  return [&flag](const std::string&) { return flag = true; };
}
