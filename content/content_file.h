// Reading authored data files (content/*.json): the file's text and parsed document, and error
// messages that name the file, the line and the key. Bad data is logged and skipped, never fatal.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/math.h"

class ContentFile {
 public:
  /// Reads and parses `path`; on failure logs an error (with the line of a syntax error) and
  /// returns none.
  static std::optional<ContentFile> Load(const std::filesystem::path& path);
  /// Parses `text` as if it were the file `name` (for tests and built-in defaults).
  static std::optional<ContentFile> FromText(std::string name, std::string text);

  const Json& Document() const { return document; }
  const std::string& Name() const { return name; }

  /// Logs "<file>:<line>: <where>: <problem>" at error level. The line is that of `anchor` (a text
  /// unique to the entry, such as its name) or of the first occurrence of `key` after it.
  void Report(std::string_view where, std::string_view key, std::string_view problem,
              std::string_view anchor = {}) const;
  int LineOf(std::string_view needle, std::size_t from = 0) const;

  // Typed member reads: a missing member keeps `fallback` silently when optional, a member of the
  // wrong type is reported and keeps `fallback`.
  std::string String(const Json& entry, std::string_view where, const char* key,
                     std::string fallback, std::string_view anchor, bool required = false) const;
  int Int(const Json& entry, std::string_view where, const char* key, int fallback,
          std::string_view anchor, bool required = false) const;
  float Float(const Json& entry, std::string_view where, const char* key, float fallback,
              std::string_view anchor) const;
  bool Bool(const Json& entry, std::string_view where, const char* key, bool fallback,
            std::string_view anchor) const;
  /// "#RRGGBB" or "#RRGGBBAA".
  Color ColorValue(const Json& entry, std::string_view where, const char* key, Color fallback,
                   std::string_view anchor) const;

 private:
  ContentFile(std::string n, std::string t, Json d)
      : name(std::move(n)), text(std::move(t)), document(std::move(d)) {}
  std::string name;
  std::string text;
  Json document;
};

/// Parses "#RRGGBB" / "#RRGGBBAA"; none for anything else.
std::optional<Color> ParseHexColor(std::string_view text);
