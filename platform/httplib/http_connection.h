// What the desktop's HTTP module offers the backend client: one keep-alive connection to a game
// server's origin, over http:// or https://. The module (liblongshot_http.so, built from
// httplib_connection.cpp) is the one place cpp-httplib and OpenSSL are linked; HttpBackendClient
// opens it at its first request, so a game that never goes online never loads them. Both sides
// are built together by the same compiler; the version below guards against a stray older module.
#pragma once

#include <string>

namespace HttpModule {

/// Raised whenever Connection, Reply or Settings change shape.
constexpr int InterfaceVersion = 1;
/// The module's file name, and its two entry points (extern "C"): `int VersionSymbol()` and
/// `Connection* OpenSymbol(const Settings&)` (never null; the caller deletes it).
constexpr const char* FileName = "liblongshot_http.so";
constexpr const char* VersionSymbol = "LongshotHttpInterfaceVersion";
constexpr const char* OpenSymbol = "LongshotOpenHttpConnection";

struct Settings {
  std::string Origin;      // "http://host:port" or "https://host:port"
  std::string CaFile;      // https: a PEM file of the certificates to trust; empty: the system's
  int TimeoutSeconds = 5;  // for connecting, sending and reading, each
};

struct Reply {
  int Status = 0;  // 0: no answer (TransportError says why)
  std::string Body;
  std::string TransportError;
};

class Connection {
 public:
  virtual ~Connection() = default;
  /// Sends one request ("GET", "PUT" or "POST"; a JSON body for the last two) and waits for its
  /// answer. Never throws.
  virtual Reply Send(const std::string& method, const std::string& path, const std::string& body,
                     const std::string& bearerToken) = 0;
  /// From any thread: cuts a request under way short.
  virtual void Stop() = 0;
};

using VersionFunction = int (*)();
using OpenFunction = Connection* (*)(const Settings&);

}  // namespace HttpModule
