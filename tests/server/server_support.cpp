#include "tests/server/server_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/httplib/http_backend_client.h"
#include "server/postgres_connection.h"
#include "server/security.h"

ServerProcess::ServerProcess(std::vector<std::string> arguments, std::string database) {
  if (database.empty()) database = (folder.Path() / "longshot.db").string();
  const std::string log = (folder.Path() / "server.log").string();
  std::vector<std::string> args = {LONGSHOT_SERVER_BINARY,
                                   "--port",
                                   "0",
                                   "--host",
                                   "127.0.0.1",
                                   "--db",
                                   database,
                                   "--threads",
                                   "8"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  pid = fork();
  if (pid == 0) {
    if (std::FILE* out = std::fopen(log.c_str(), "w")) {
      dup2(fileno(out), STDOUT_FILENO);
      dup2(fileno(out), STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The start-up line names the port it found free; 15 s covers a slow, shared machine.
  const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
  std::string printed;
  for (int i = 0; i < 300 && pid > 0 && port == 0; ++i) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    printed = text.str();
    std::smatch match;
    if (std::regex_search(printed, match, listening))
      port = std::stoi(match[1].str());
    else if (waitpid(pid, nullptr, WNOHANG) == pid)
      pid = -1;  // it ended: the log says why
    else
      usleep(50'000);
  }
  if (port == 0) failure = "the server did not start: " + printed;
}

ServerProcess::~ServerProcess() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100; ++i) {  // up to 5 s for a clean stop, then it is killed
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(50'000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

int ServerProcess::Count(const std::string& route, int status) const {
  httplib::Client client("127.0.0.1", port);
  const httplib::Result page = client.Get("/metrics");
  if (!page) return -1;
  const std::string line =
      "requests_total{route=\"" + route + "\",status=\"" + std::to_string(status) + "\"} ";
  const std::size_t at = page->body.find(line);
  if (at == std::string::npos) return 0;
  return std::atoi(page->body.c_str() + at + line.size());
}

HttpAnswer Call(const std::string& url, const std::string& method, const std::string& path,
                const std::string& body, const std::string& token) {
  httplib::Client client(url);
  client.set_connection_timeout(5);
  client.set_read_timeout(5);
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  httplib::Result result = method == "GET" ? client.Get(path.c_str(), headers)
                           : method == "PUT"
                               ? client.Put(path.c_str(), headers, body, "application/json")
                               : client.Post(path.c_str(), headers, body, "application/json");
  HttpAnswer answer;
  if (!result) return answer;
  answer.status = result->status;
  answer.body = Json::parse(result->body, nullptr, false);
  answer.retryAfter = result->get_header_value("Retry-After");
  return answer;
}

std::optional<Session> LoginDevice(const std::string& url, const std::string& deviceId) {
  const Json body = {
      {"title", "LS7Q2"}, {"kind", "custom"}, {"device_id", deviceId}, {"create", true}};
  const HttpAnswer answer = Call(url, "POST", "/v1/login", body.dump());
  if (answer.status != 200 || !answer.body.is_object()) return std::nullopt;
  return Session{answer.body["player_id"].get<std::string>(),
                 answer.body["session_token"].get<std::string>(),
                 answer.body["created"].get<bool>()};
}

std::string SeedAccount(const std::string& url, const std::string& deviceId, const Json& statistics,
                        const Json& data) {
  const auto session = LoginDevice(url, deviceId);
  if (!session) return deviceId + " cannot log in";
  const std::string player = "/v1/players/" + session->playerId;
  const int stored = Call(url, "PUT", player + "/statistics",
                          Json{{"statistics", statistics}}.dump(), session->token)
                         .status;
  if (stored != 200) return "statistics not stored: HTTP " + std::to_string(stored);
  const int kept =
      Call(url, "PUT", player + "/data", Json{{"data", data}}.dump(), session->token).status;
  if (kept != 200) return "user data not stored: HTTP " + std::to_string(kept);
  return {};
}

Json HeldFor(const std::string& url, const std::string& deviceId) {
  const auto session = LoginDevice(url, deviceId);
  if (!session) return Json();
  Json held = {
      {"playerId", session->playerId}, {"statistics", Json::object()}, {"data", Json::object()}};
  const std::string player = "/v1/players/" + session->playerId;
  const HttpAnswer stats = Call(url, "GET", player + "/statistics", "", session->token);
  for (const Json& s : stats.body["statistics"]) held["statistics"][s["name"]] = s["value"];
  const HttpAnswer data = Call(url, "GET", player + "/data", "", session->token);
  for (const auto& [key, record] : data.body["data"].items()) held["data"][key] = record["value"];
  return held;
}

std::function<void(GameWorldOptions&)> OnlineAs(const std::string& url,
                                                const std::string& deviceId) {
  return [url, deviceId](GameWorldOptions& options) {
    BackendClientSettings settings;
    settings.Url = url;
    settings.DevelopmentCustomId = deviceId;
    options.MakeBackendClient = [settings](Scene& scene) -> std::unique_ptr<BackendClient> {
      return std::make_unique<HttpBackendClient>(scene, settings);
    };
  };
}

namespace {
/// LONGSHOT_TEST_POSTGRES names the cluster's "postgres" database, e.g.
/// postgresql://longshot@/postgres?host=/tmp/longshot-pg.1234
std::string AdminUri() {
  const char* uri = std::getenv("LONGSHOT_TEST_POSTGRES");
  return uri ? uri : "";
}
}  // namespace

bool PostgresDatabase::Available() { return !AdminUri().empty(); }

PostgresDatabase::PostgresDatabase() {
  const std::string admin = AdminUri();
  const std::size_t at = admin.find("/postgres");
  if (at == std::string::npos) return;
  name = "longshot_test_" + Server::RandomHex(6);
  Server::OpenPostgresConnection(admin)->RunScript("CREATE DATABASE " + name);
  uri = admin.substr(0, at) + "/" + name + admin.substr(at + 9);
}

PostgresDatabase::~PostgresDatabase() {
  if (name.empty()) return;
  try {
    Server::OpenPostgresConnection(AdminUri())
        ->RunScript("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  } catch (const std::exception&) {
  }
}
