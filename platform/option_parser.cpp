/*
 * Matches an argument list against a table of options, lays the same table out as aligned help,
 * and reads numbers strictly. Each argument is looked up by exact name, and its row's Take does
 * the storing, so rows taken before a fault keep their effect. The number readers build on one
 * another: a decimal first, then its range, then whether it is whole.
 */
#include "platform/option_parser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <locale>
#include <sstream>

namespace {

const CommandOption* Find(const std::vector<CommandOption>& options, const std::string& name) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [&](const CommandOption& option) { return option.Name == name; });
  // The pointer goes into the caller's table; with duplicate names the first row wins.
  return found == options.end() ? nullptr : &*found;
}

std::string Heading(const CommandOption& option) {
  return option.Placeholder.empty() ? option.Name : option.Name + " " + option.Placeholder;
}

}  // namespace

bool ReadCommandOptions(const std::vector<std::string>& args,
                        const std::vector<CommandOption>& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const CommandOption* option = Find(options, args[i]);
    if (!option) {
      error = "unknown option " + args[i];
      return false;
    }
    if (option->Placeholder.empty()) {
      option->Take("");
      continue;
    }
    if (i + 1 >= args.size()) {
      error = option->Name + " needs " + option->Needs;
      return false;
    }
    // The next argument is the value whatever it looks like, so an option name placed there is
    // consumed as text.
    const std::string& value = args[++i];
    if (!option->Take(value)) {
      error = option->Name + " needs " + option->Needs + " (got \"" + value + "\")";
      return false;
    }
  }
  return true;
}

std::string CommandOptionsUsage(const std::vector<CommandOption>& options) {
  std::size_t widest = 0;
  for (const CommandOption& option : options)
    if (!option.Help.empty()) widest = std::max(widest, Heading(option).size());
  // With a longest heading of 8 characters the help starts at column 2 + 8 + 4 = 14.
  const std::string column(2 + widest + 4, ' ');
  std::string usage;
  for (const CommandOption& option : options) {
    if (option.Help.empty()) continue;
    std::string line = "  " + Heading(option);
    line.resize(column.size(), ' ');
    usage += line;
    for (const char c : option.Help) usage += c == '\n' ? "\n" + column : std::string(1, c);
    usage += '\n';
  }
  return usage;
}

std::optional<double> ParseDecimal(std::string_view text) {
  // The >> below would skip leading spaces, so they are refused here.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  std::istringstream stream{std::string(text)};
  stream.imbue(std::locale::classic());
  double value = 0;
  stream >> value;
  // The number must use up the whole text: "12x" leaves the x unread and is refused.
  if (!stream || stream.peek() != std::char_traits<char>::eof() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<double> ParseDecimalIn(std::string_view text, double min, double max) {
  const std::optional<double> value = ParseDecimal(text);
  if (!value || *value < min || *value > max) return std::nullopt;
  return value;
}

std::optional<long long> ParseWholeNumberIn(std::string_view text, double min, double max) {
  const std::optional<double> value = ParseDecimalIn(text, min, max);
  if (!value || std::trunc(*value) != *value) return std::nullopt;
  // The cast is defined only for values that fit a long long, which rests on the caller's min and
  // max.
  return static_cast<long long>(*value);
}
