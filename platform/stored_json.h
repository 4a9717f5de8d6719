// JSON that the game keeps on the device (the profile, the leaderboards): parsed within a depth
// and a size limit so that no stored file can overflow the stack or exhaust memory, and written
// with invalid UTF-8 replaced so that no stored text can make a save throw.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace StoredJson {

/// Deeper nesting than this is refused (the profile is three levels deep).
constexpr int MaxDepth = 64;
/// Larger stored values are refused (a profile is about 1 KB).
constexpr std::size_t MaxBytes = 1 << 20;

/// Parses stored text. None, with the reason in `error`, for text over MaxBytes, nested deeper than
/// MaxDepth, or not JSON; never throws.
std::optional<Json> Parse(std::string_view text, std::string* error = nullptr);
/// The deepest nesting of arrays and objects in `text`, counted outside strings; stops counting
/// once past `limit`.
int NestingDepth(std::string_view text, int limit = MaxDepth);
/// The document as text (indented by `indent` spaces, or compact for -1), with every invalid UTF-8
/// sequence in its strings written as U+FFFD.
std::string Dump(const Json& document, int indent = -1);

}  // namespace StoredJson
