/*
 * Reads a JSON content file and gives typed access to its values, with errors that point at a
 * line. Load reads the text and FromText parses it; the object keeps both, because the parsed
 * document holds no line numbers and Report finds them again by searching the text. The typed
 * readers look a key up through Member and return the caller's fallback when it is absent or of
 * the wrong type, so one bad value does not stop a load.
 */
#include "content/content_file.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"
#include "platform/stored_json.h"
#include "platform/whole_file.h"

namespace {
/// Far above any content file; a larger one is refused rather than read.
constexpr std::size_t MaxContentBytes = 16 << 20;
}  // namespace

std::optional<ContentFile> ContentFile::Load(const std::filesystem::path& path) {
  std::string text;
  // A result other than zero is an error number, which strerror puts into words.
  if (const int error = ReadWholeFile(path, text, MaxContentBytes)) {
    Debug::LogError("Content file " + path.string() + " cannot be read: " + std::strerror(error));
    return std::nullopt;
  }
  // Only the last part of the path becomes the name, so messages start with, say,
  // "catalogue.json:12:".
  return FromText(path.filename().string(), std::move(text));
}

std::optional<ContentFile> ContentFile::FromText(std::string name, std::string text) {
  // Measured on the raw text before the parse, so a document nested too deeply is never built.
  if (StoredJson::NestingDepth(text) > StoredJson::MaxDepth) {
    Debug::LogError(name + ": nested deeper than " + std::to_string(StoredJson::MaxDepth) +
                    " levels; not read");
    return std::nullopt;
  }
  try {
    Json document = Json::parse(text);
    // The strings are moved only once the parse has succeeded; the handlers below still need both.
    return ContentFile(std::move(name), std::move(text), std::move(document));
  } catch (const Json::parse_error& e) {
    // The parser's position can lie one past the end when the text breaks off, hence the clamp.
    // This handler must come before the general one, because parse_error derives from
    // Json::exception.
    const std::size_t offset = std::min<std::size_t>(e.byte, text.size());
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
    Debug::LogError(name + ":" + std::to_string(line) + ": not valid JSON: " + e.what());
    return std::nullopt;
  } catch (const Json::exception& e) {
    // A number too large for a double, for one: well-formed text the parser still refuses.
    Debug::LogError(name + ": not readable JSON: " + e.what());
    return std::nullopt;
  }
}

// Lines count from 1, and 0 means not found or nothing to look for. `from` limits only the search;
// the newlines are counted from the start of the text.
int ContentFile::LineOf(std::string_view needle, std::size_t from) const {
  const std::size_t at = needle.empty() ? std::string::npos : text.find(needle, from);
  if (at == std::string::npos) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

void ContentFile::Report(std::string_view where, std::string_view key, std::string_view problem,
                         std::string_view anchor) const {
  std::size_t from = anchor.empty() ? 0 : text.find(anchor);
  if (from == std::string::npos) from = 0;
  int line = LineOf(std::string("\"") + std::string(key) + "\"", from);
  // When the key is not found, the entry's own line is the next best; the message shows 0 if that
  // fails too.
  if (line == 0) line = LineOf(anchor);
  Debug::LogError(name + ":" + std::to_string(line) + ": " + std::string(where) + "." +
                  std::string(key) + ": " + std::string(problem));
}

namespace {
// Null means absent. A key whose value is JSON null counts as present, so the readers report it as
// the wrong type. The pointer leads into `entry` and is good only as long as that lives unchanged.
const Json* Member(const Json& entry, const char* key) {
  if (!entry.is_object()) return nullptr;
  const auto it = entry.find(key);
  return it == entry.end() ? nullptr : &*it;
}
}  // namespace

// `required` only adds a report for an absent key; the fallback is returned either way, so a
// caller that cannot do without the value must test for it.
std::string ContentFile::String(const Json& entry, std::string_view where, const char* key,
                                std::string fallback, std::string_view anchor,
                                bool required) const {
  const Json* value = Member(entry, key);
  if (!value) {
    if (required) Report(where, key, "missing", anchor);
    return fallback;
  }
  if (!value->is_string()) {
    Report(where, key, "must be a string", anchor);
    return fallback;
  }
  return value->get<std::string>();
}

int ContentFile::Int(const Json& entry, std::string_view where, const char* key, int fallback,
                     std::string_view anchor, bool required) const {
  const Json* value = Member(entry, key);
  if (!value) {
    if (required) Report(where, key, "missing", anchor);
    return fallback;
  }
  // Compared as 64 bits before narrowing, so 3000000000 is refused and not wrapped. A number
  // written as 2.0 is refused too, since the parser stores it as floating point.
  if (!value->is_number_integer() || value->get<std::int64_t>() < INT32_MIN ||
      value->get<std::int64_t>() > INT32_MAX) {
    Report(where, key, "must be a 32-bit whole number", anchor);
    return fallback;
  }
  return value->get<int>();
}

float ContentFile::Float(const Json& entry, std::string_view where, const char* key, float fallback,
                         std::string_view anchor) const {
  const Json* value = Member(entry, key);
  if (!value) return fallback;
  // Whole numbers pass as well, so 45 reads as 45.0.
  if (!value->is_number()) {
    Report(where, key, "must be a number", anchor);
    return fallback;
  }
  return value->get<float>();
}

bool ContentFile::Bool(const Json& entry, std::string_view where, const char* key, bool fallback,
                       std::string_view anchor) const {
  const Json* value = Member(entry, key);
  if (!value) return fallback;
  if (!value->is_boolean()) {
    Report(where, key, "must be true or false", anchor);
    return fallback;
  }
  return value->get<bool>();
}

Color ContentFile::ColorValue(const Json& entry, std::string_view where, const char* key,
                              Color fallback, std::string_view anchor) const {
  const Json* value = Member(entry, key);
  if (!value) return fallback;
  // A value that is not a string and a string that is no colour end in the same report.
  const std::optional<Color> color =
      value->is_string() ? ParseHexColor(value->get<std::string>()) : std::nullopt;
  if (!color) {
    Report(where, key, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"", anchor);
    return fallback;
  }
  return *color;
}

std::optional<Color> ParseHexColor(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text.substr(1)) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    // Each digit moves the earlier ones up four bits; the length test allows at most eight digits,
    // which just fill the 32 bits.
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  if (text.size() == 7) return Color::FromHex(value);
  // With eight digits the alpha is the lowest byte: "#FF800080" gives the colour 0xFF8000 and an
  // alpha of 128 / 255, about 0.5.
  return Color::FromHex(value >> 8, (value & 0xff) / 255.0f);
}
