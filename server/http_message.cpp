/*
 * Header lookup, query parsing and percent-decoding for requests and answers. Headers are scanned
 * in list order with names compared through SameName, and the query is parsed afresh on each call,
 * so no index has to be kept in step with the fields.
 */
#include "server/http_message.h"

namespace Server {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Needs two characters after the '%': a "%4" that ends the text is copied as it stands.
    if (c == '%' && i + 2 < text.size()) {
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // "%41" gives 4 * 16 + 1 = 65, 'A'. A decoded "%2B" skips the plus rule below and stays
        // '+'.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    decoded += plusIsSpace && c == '+' ? ' ' : c;
  }
  return decoded;
}

std::optional<std::string_view> HttpRequest::Header(std::string_view name) const {
  // The view points into Headers, so it is valid only until that list changes.
  for (const auto& [key, value] : Headers)
    if (SameName(key, name)) return std::string_view(value);
  return std::nullopt;
}

std::string HttpRequest::HeaderValue(std::string_view name) const {
  const std::optional<std::string_view> value = Header(name);
  return value ? std::string(*value) : std::string();
}

std::optional<std::string> HttpRequest::QueryParameter(std::string_view name) const {
  std::string_view rest = Query;
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    // Split before decoding, so an escaped '&' or '=' stays inside its name or value.
    const std::size_t equals = pair.find('=');
    if (PercentDecode(pair.substr(0, equals), true) != name) continue;
    // "a&b=1" gives empty text for "a", unlike a missing name.
    return equals == std::string_view::npos ? std::string()
                                            : PercentDecode(pair.substr(equals + 1), true);
  }
  return std::nullopt;
}

void HttpResponse::SetHeader(std::string name, std::string value) {
  for (auto& [key, old] : Headers)
    if (SameName(key, name)) {
      // The entry keeps its place and its name's original spelling.
      old = std::move(value);
      return;
    }
  Headers.emplace_back(std::move(name), std::move(value));
}

std::string HttpResponse::HeaderValue(std::string_view name) const {
  for (const auto& [key, value] : Headers)
    if (SameName(key, name)) return value;
  return {};
}

}  // namespace Server
