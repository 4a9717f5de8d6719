// Browsers may call the game server only from the origins it is told to allow (--cors-origin):
// their preflights are answered and every answer to them carries the CORS headers; any other
// origin, and every origin when none is set, gets no CORS header at all.
#include <gtest/gtest.h>

#include "server/options.h"
#include "tests/server/server_support.h"

namespace {

// Scheme, host and port with no slash at the end, which is the form a browser puts in Origin. The
// port counts: the same host on 5174 is refused below.
const std::string Game = "http://127.0.0.1:5173";

// A status of 0 stands for no answer at all. `Header` gives an empty string for a header that is
// absent, so a check against "" also passes when nothing was received; check the status too.
struct Answer {
  int status = 0;
  httplib::Headers headers;
  std::string Header(const char* name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

/// A browser's request as the server sees it: `origin` in Origin (none when empty).
Answer Send(const ServerProcess& server, const std::string& method, const std::string& path,
            const std::string& origin, httplib::Headers headers = {}) {
  httplib::Client client(server.Url());
  if (!origin.empty()) headers.emplace("Origin", origin);
  // The request is put together by hand so that one function can send any method, OPTIONS
  // included, with just the headers of the case.
  httplib::Request request;
  request.method = method;
  request.path = path;
  request.headers = headers;
  if (method == "PUT") request.body = "{}";
  httplib::Result result = client.send(request);
  if (!result) return {};
  return {result->status, result->headers};
}

// The two headers with which a browser asks, before the real request, whether it may use this
// method and these request headers.
httplib::Headers PreflightOf(const char* method) {
  return {{"Access-Control-Request-Method", method},
          {"Access-Control-Request-Headers", "authorization,content-type"}};
}

TEST(ServerCorsTest, OnlyTheAllowedOriginsPagesMayCallTheServer) {
  // Both origins go in one comma-separated value, so the cases also show that each item of the
  // list is allowed.
  ServerProcess server({"--cors-origin", "https://play.example.com," + Game});
  ASSERT_EQ(server.Failure(), "");
  struct Case {
    const char* what;
    std::string method, path, origin;
    httplib::Headers headers;
    int status;
    bool cors;  // the answer carries Access-Control-Allow-Origin: origin
  };
  const std::string stats = "/v1/players/p1/statistics";
  // Origin and method are judged apart: DELETE from an allowed page gets 405 but still carries the
  // CORS headers. A plain GET from a stranger's page is answered with 200, and it is the missing
  // header that makes the browser keep the answer from that page.
  for (const Case& c : {
           Case{"a preflight from the game's page", "OPTIONS", stats, Game, PreflightOf("PUT"), 204,
                true},
           Case{"a preflight from the other allowed page", "OPTIONS", "/v1/login",
                "https://play.example.com", PreflightOf("POST"), 204, true},
           Case{"a preflight from a stranger's page", "OPTIONS", stats, "https://evil.example",
                PreflightOf("PUT"), 403, false},
           Case{"an allowed origin with a port it was not given", "OPTIONS", stats,
                "http://127.0.0.1:5174", PreflightOf("GET"), 403, false},
           Case{"a preflight for a method no route takes", "OPTIONS", stats, Game,
                PreflightOf("DELETE"), 405, true},
           Case{"a request from the game's page", "GET", "/v1/health", Game, {}, 200, true},
           Case{"a refusal to it, so the page can read why", "PUT", stats, Game, {}, 401, true},
           Case{"the library's own error to it", "GET", "/v1/nowhere", Game, {}, 404, true},
           Case{"a request from a stranger's page",
                "GET",
                "/v1/health",
                "https://evil.example",
                {},
                200,
                false},
           Case{"a request with no page at all", "GET", "/v1/health", "", {}, 200, false},
       }) {
    const Answer answer = Send(server, c.method, c.path, c.origin, c.headers);
    EXPECT_EQ(answer.status, c.status) << c.what;
    // The answer repeats the one origin that asked, not the whole list and not a wildcard.
    EXPECT_EQ(answer.Header("Access-Control-Allow-Origin"), c.cors ? c.origin : "") << c.what;
    if (c.cors) {
      // The answer differs by origin, so a cache must be told not to hand one page's copy to
      // another.
      EXPECT_EQ(answer.Header("Vary"), "Origin") << c.what;
    } else {
      // `rfind` with position 0 finds the prefix only at the start of the name, so a result of 0
      // means some CORS header slipped through, whichever it is.
      for (const auto& [name, value] : answer.headers)
        EXPECT_NE(name.rfind("Access-Control-", 0), 0u) << c.what << ": " << name;
    }
  }
  // The request asked for PUT alone and named its headers in lower case; the answer lists all the
  // methods and headers allowed, in the server's own spelling.
  const Answer preflight = Send(server, "OPTIONS", stats, Game, PreflightOf("PUT"));
  EXPECT_EQ(preflight.Header("Access-Control-Allow-Methods"), "GET, PUT, POST");
  EXPECT_EQ(preflight.Header("Access-Control-Allow-Headers"), "Authorization, Content-Type");
}

TEST(ServerCorsTest, WithNoOriginAllowedNoPageGetsCorsHeaders) {
  ServerProcess server;
  ASSERT_EQ(server.Failure(), "");
  // One preflight and one plain request, as the two could be handled by different code.
  for (const auto& [method, headers] :
       {std::pair{std::string("OPTIONS"), PreflightOf("POST")}, {"GET", httplib::Headers{}}}) {
    const Answer answer = Send(server, method, "/v1/health", Game, headers);
    // Without this the two checks below would pass on a server that never answered, since missing
    // headers read as empty strings.
    EXPECT_NE(answer.status, 0) << method;
    EXPECT_EQ(answer.Header("Access-Control-Allow-Origin"), "") << method;
    EXPECT_EQ(answer.Header("Access-Control-Allow-Methods"), "") << method;
  }
}

TEST(ServerCorsTest, TheOptionTakesOriginsOnly) {
  std::string error;
  const auto parsed = Server::ParseOptions(
      {"--cors-origin", "https://a.example", "--cors-origin", "http://[::1]:8080,http://b:80"},
      error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->Game.CorsOrigins,
            (std::vector<std::string>{"https://a.example", "http://[::1]:8080", "http://b:80"}));
  // In turn: a wildcard, a bare trailing slash, a path, another scheme, no scheme, no host, and an
  // empty item after the last comma.
  for (const char* bad : {"*", "https://a.example/", "https://a.example/game", "ftp://a.example",
                          "a.example", "https://", "https://a.example,"}) {
    EXPECT_FALSE(Server::ParseOptions({"--cors-origin", bad}, error)) << bad;
    EXPECT_NE(error.find("--cors-origin"), std::string::npos) << bad;
  }
}

}  // namespace
