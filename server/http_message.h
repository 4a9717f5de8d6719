// A request and its answer as the game server's routes see them: plain values, free of the HTTP
// library that read them off the wire (server/http_server.h), so the routes and their tests need
// none of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Server {

struct HttpRequest {
  std::string Method;  // "GET", "PUT", "POST", "OPTIONS", ...
  std::string Path;    // percent-decoded segment by segment, without the query
  std::string Query;   // the raw text after '?'
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  /// The client's address: the peer's, or the one a trusted proxy names in X-Forwarded-For.
  std::string ClientAddress;
  /// The path's segments that the matched route left open, in order (a player or board name).
  std::vector<std::string> PathParameters;

  /// The first header of that name (any case), or nothing.
  std::optional<std::string_view> Header(std::string_view name) const;
  /// The first header of that name, or empty text.
  std::string HeaderValue(std::string_view name) const;
  /// The percent-decoded value of the first query parameter of that name, or nothing.
  std::optional<std::string> QueryParameter(std::string_view name) const;
};

struct HttpResponse {
  int Status = 200;
  std::string ContentType;
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers;
  /// Keep the connection open after this answer (the layer closes it after its own refusals).
  bool KeepAlive = true;

  /// Replaces any header of that name.
  void SetHeader(std::string name, std::string value);
  std::string HeaderValue(std::string_view name) const;
};

/// "%41b+c" -> "Ab c" when `plusIsSpace` (query text), "Ab+c" otherwise; a broken escape stays.
std::string PercentDecode(std::string_view text, bool plusIsSpace);

/// True when the two names are equal ignoring ASCII case.
bool SameName(std::string_view a, std::string_view b);

}  // namespace Server
