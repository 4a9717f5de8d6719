// The production front as docs/SERVER.md deploys it: nginx on loopback with
// server/deploy/longshot.nginx.conf (its addresses and certificate put in place) and a certificate
// made for the test by openssl, two servers behind it on one database (a SQLite file, or one
// PostgreSQL database as servers on several machines share it), the game itself (headless)
// logging in and saving through HTTPS with --backend-ca, and the test reading what it saved back
// through HTTPS; without the certificate the game refuses the server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/server/each_database.h"
#include "tests/server/server_support.h"
#include "tests/support/needs.h"

namespace {

/// A port nobody listens on now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

/// Replaces the one `from` in `text` with `to`; false when `from` is not there exactly once.
bool ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

/// nginx in a folder of its own, in the foreground, with the deploy configuration in front of
/// `servers` on `port` (TLS with `certificate`/`key`) and `plainPort`.
class Nginx {
 public:
  Nginx(const std::filesystem::path& folder, std::vector<int> servers, int port, int plainPort,
        const std::filesystem::path& certificate, const std::filesystem::path& key) {
    std::ifstream in(ContentDirectory().parent_path() / "server/deploy/longshot.nginx.conf");
    std::stringstream text;
    text << in.rdbuf();
    std::string site = text.str();
    const std::string here = "127.0.0.1:" + std::to_string(port);
    const bool placed =
        ReplaceOnce(site, "server 127.0.0.1:8081;",
                    "server 127.0.0.1:" + std::to_string(servers[0]) + ";") &&
        ReplaceOnce(site, "server 127.0.0.1:8082;",
                    "server 127.0.0.1:" + std::to_string(servers[1]) + ";") &&
        ReplaceOnce(site, "listen 443 ssl;", "listen " + here + " ssl;") &&
        ReplaceOnce(site, "listen [::]:443 ssl;", "") &&
        ReplaceOnce(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(plainPort) + ";") &&
        ReplaceOnce(site, "listen [::]:80;", "") &&
        ReplaceOnce(site, "/etc/letsencrypt/live/game.example.com/fullchain.pem",
                    certificate.string()) &&
        ReplaceOnce(site, "/etc/letsencrypt/live/game.example.com/privkey.pem", key.string());
    if (!placed) {
      failure = "server/deploy/longshot.nginx.conf no longer has the lines this test fills in";
      return;
    }
    std::ofstream(folder / "longshot.conf") << site;
    const std::string dir = folder.string();
    std::ofstream(folder / "nginx.conf")
        << "daemon off;\nmaster_process off;\npid " << dir << "/nginx.pid;\nerror_log " << dir
        << "/error.log warn;\nevents { worker_connections 128; }\nhttp {\n  access_log off;\n"
        << "  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir << "/proxy;\n"
        << "  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path " << dir << "/uwsgi;\n"
        << "  scgi_temp_path " << dir << "/scgi;\n  include " << dir << "/longshot.conf;\n}\n";
    log = dir + "/nginx.out";
    pid = fork();
    if (pid == 0) {
      if (std::FILE* out = std::fopen(log.c_str(), "w")) {
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(out), STDERR_FILENO);
      }
      execlp("nginx", "nginx", "-p", dir.c_str(), "-c", (dir + "/nginx.conf").c_str(), "-e",
             (dir + "/error.log").c_str(), nullptr);
      _exit(127);
    }
    for (int i = 0; i < 500; ++i) {  // up to 5 s for it to listen
      if (RawConnection(port).Connected()) return;
      if (waitpid(pid, nullptr, WNOHANG) == pid) break;
      usleep(10'000);
    }
    pid = -1;
    std::ifstream printed(log), errors(dir + "/error.log");
    std::stringstream why;
    why << printed.rdbuf() << errors.rdbuf();
    failure = "nginx did not start: " + why.str();
  }
  ~Nginx() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  const std::string& Failure() const { return failure; }

 private:
  pid_t pid = -1;
  std::string log, failure;
};

bool Installed(const char* program) {
  return RunCommand(std::string("command -v ") + program + " >/dev/null").first == 0;
}

/// The database both servers keep: "sqlite" or "postgresql".
class TlsFrontTest : public EachDatabaseTest {};

TEST_P(TlsFrontTest, TheGamePlaysThroughNginxOverHttpsAndTrustsOnlyTheCertificateItIsGiven) {
  for (const char* program : {"nginx", "openssl"})
    if (!Installed(program)) LONGSHOT_LACKING(program << " (tools/setup.sh installs it)");
  TempDir folder;
  const std::filesystem::path cert = folder.Path() / "cert.pem", key = folder.Path() / "key.pem";
  const auto [made, printed] = RunCommand(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
      "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
      key.string() + "' -out '" + cert.string() + "'");
  ASSERT_EQ(made, 0) << printed;

  const std::string db = Target((folder.Path() / "shared.db").string());
  ServerProcess first({"--trusted-proxy", "127.0.0.1"}, db);
  ASSERT_EQ(first.Failure(), "");
  ServerProcess second({"--trusted-proxy", "127.0.0.1"}, db);
  ASSERT_EQ(second.Failure(), "");
  const int port = FreePort();
  Nginx nginx(folder.Path(), {first.Port(), second.Port()}, port, FreePort(), cert, key);
  ASSERT_EQ(nginx.Failure(), "");
  const std::string url = "https://127.0.0.1:" + std::to_string(port);

  // The game logs in and uploads its fresh profile, trusting the test's certificate.
  const std::filesystem::path dump = folder.Path() / "state.json";
  const GameOutput played =
      RunGame("--headless --data-dir '" + (folder.Path() / "data").string() + "' --backend " + url +
              " --backend-ca '" + cert.string() +
              "' --device-id tls-phone --seconds 2 --dump-state '" + dump.string() + "'");
  ASSERT_EQ(played.exitCode, 0) << played.output;
  EXPECT_NE(played.output.find("BackendService: user authenticated: True"), std::string::npos)
      << played.output;
  const Json state = ReadJson(dump);

  // What it saved reads back through HTTPS too.
  httplib::Client https(url);
  https.set_ca_cert_path(cert.string());
  https.enable_server_certificate_verification(true);
  const httplib::Result login = https.Post(
      "/v1/login", R"({"title":"LS7Q2","kind":"custom","device_id":"tls-phone","create":true})",
      "application/json");
  ASSERT_TRUE(login) << httplib::to_string(login.error());
  ASSERT_EQ(login->status, 200) << login->body;
  const Json session = Json::parse(login->body);
  EXPECT_EQ(session["player_id"], state["backend"]["playerId"]) << "the game's own account";
  EXPECT_EQ(session["created"], false);
  const httplib::Headers auth = {
      {"Authorization", "Bearer " + session["session_token"].get<std::string>()}};
  const std::string player = "/v1/players/" + session["player_id"].get<std::string>();
  const httplib::Result data = https.Get((player + "/data").c_str(), auth);
  ASSERT_TRUE(data);
  EXPECT_EQ(Json::parse(data->body)["data"]["currency_soft"]["value"], "0");
  const httplib::Result statistics = https.Get((player + "/statistics").c_str(), auth);
  ASSERT_TRUE(statistics);
  EXPECT_EQ(Json::parse(statistics->body)["statistics"].size(), 7u);
  EXPECT_GT(first.Count("login"), 0) << "both servers took requests";
  EXPECT_GT(second.Count("login") + second.Count("get_user_data") + second.Count("put_user_data"),
            0);

  // The front's own limits answer in the servers' words.
  const httplib::Result large =
      https.Put((player + "/data").c_str(), auth, std::string(20 * 1024, 'x'), "application/json");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 413);
  EXPECT_TRUE(Json::parse(large->body, nullptr, false)["error"].is_string()) << large->body;

  // Without the certificate the game does not trust the server and plays offline.
  const GameOutput untrusted =
      RunGame("--headless --data-dir '" + (folder.Path() / "other").string() + "' --backend " +
              url + " --device-id tls-phone --seconds 1");
  EXPECT_EQ(untrusted.exitCode, 0) << untrusted.output;
  EXPECT_NE(untrusted.output.find("not trusted"), std::string::npos) << untrusted.output;
  EXPECT_EQ(untrusted.output.find("user authenticated: True"), std::string::npos);
}

LONGSHOT_ON_EACH_DATABASE(TlsFrontTest);

}  // namespace
