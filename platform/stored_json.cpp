/*
 * Checks stored text for size, then for nesting with a flat scan, and only then builds the
 * document; a refusal comes back as no value plus a reason. Dump goes the other way.
 */
#include "platform/stored_json.h"

#include <algorithm>

namespace StoredJson {

int NestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;  // the escaped character never ends the string
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // With a limit of 64 the scan stops at the 65th open bracket and returns 65, enough for
      // Parse to refuse.
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Reached only while something is open, so depth cannot fall below zero: "][[" gives 2.
      --depth;
    }
  }
  return deepest;
}

std::optional<Json> Parse(std::string_view text, std::string* error) {
  const auto fail = [&](std::string reason) -> std::optional<Json> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  if (text.size() > MaxBytes)
    return fail("over " + std::to_string(MaxBytes >> 20) + " MB (" + std::to_string(text.size()) +
                " bytes)");
  if (NestingDepth(text) > MaxDepth)
    return fail("nested deeper than " + std::to_string(MaxDepth) + " levels");
  // With exceptions off, malformed input comes back as a discarded value.
  Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return fail("not valid JSON");
  return document;
}

std::string Dump(const Json& document, int indent) {
  return document.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace StoredJson
