// The HTTP module: HttpModule::Connection over cpp-httplib (with OpenSSL for https://). Built as
// a shared object of its own and opened by HttpBackendClient at its first request.
#include <httplib.h>

#include <exception>

#include "platform/httplib/http_connection.h"

namespace {

class HttplibConnection final : public HttpModule::Connection {
 public:
  explicit HttplibConnection(const HttpModule::Settings& settings)
      : origin(settings.Origin), client(settings.Origin) {
    // An https:// server's certificate must be valid for its host and signed by the system's
    // authorities, or by the given file's.
    client.enable_server_certificate_verification(true);
    if (!settings.CaFile.empty()) client.set_ca_cert_path(settings.CaFile);
    client.set_connection_timeout(settings.TimeoutSeconds);
    client.set_read_timeout(settings.TimeoutSeconds);
    client.set_write_timeout(settings.TimeoutSeconds);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);  // a request's header and body go out without waiting for an ACK
  }

  HttpModule::Reply Send(const std::string& method, const std::string& path,
                         const std::string& body, const std::string& bearerToken) override {
    HttpModule::Reply reply;
    try {
      httplib::Headers headers;
      if (!bearerToken.empty()) headers.emplace("Authorization", "Bearer " + bearerToken);
      httplib::Result result = method == "GET" ? client.Get(path.c_str(), headers)
                               : method == "PUT"
                                   ? client.Put(path.c_str(), headers, body, "application/json")
                                   : client.Post(path.c_str(), headers, body, "application/json");
      if (!result) {
        reply.TransportError = origin + ": " + httplib::to_string(result.error());
        if (result.error() == httplib::Error::SSLServerVerification)
          reply.TransportError += " (the server's certificate is not trusted)";
        return reply;
      }
      reply.Status = result->status;
      reply.Body = result->body;
    } catch (const std::exception& e) {
      reply = {};
      reply.TransportError = origin + ": " + e.what();
    }
    return reply;
  }

  void Stop() override { client.stop(); }

 private:
  std::string origin;
  httplib::Client client;
};

/// What an origin the client cannot be made for answers to every request.
class RefusedConnection final : public HttpModule::Connection {
 public:
  explicit RefusedConnection(std::string why) : why(std::move(why)) {}
  HttpModule::Reply Send(const std::string&, const std::string&, const std::string&,
                         const std::string&) override {
    return {0, "", why};
  }
  void Stop() override {}

 private:
  std::string why;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int LongshotHttpInterfaceVersion() {
  return HttpModule::InterfaceVersion;
}

extern "C" __attribute__((visibility("default"))) HttpModule::Connection*
LongshotOpenHttpConnection(const HttpModule::Settings& settings) {
  try {
    return new HttplibConnection(settings);
  } catch (const std::exception& e) {
    return new RefusedConnection(settings.Origin + ": " + e.what());
  }
}
