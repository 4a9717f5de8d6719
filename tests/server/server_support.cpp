/*
 * Runs the server as a child process and talks to it from the test over HTTP, raw sockets and its
 * database. ServerProcess forks the program, learns its port from the log it writes, and from then
 * on uses the pid as its state: a positive pid is a child not yet reaped, and -1 makes stopping or
 * killing it do nothing. The HTTP helpers build on Call, with LoginDevice supplying the player id
 * and token that SeedAccount and HeldFor need for the player's routes. PostgresDatabase creates a
 * database under a random name through the admin connection and drops it the same way.
 */
#include "tests/server/server_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/httplib/http_backend_client.h"
#include "server/database.h"
#include "server/postgres_connection.h"
#include "server/security.h"
#include "server/storage.h"

ServerProcess::ServerProcess(std::vector<std::string> arguments, std::string database)
    : ServerProcess(ServerSettings{std::move(arguments), std::move(database)}) {}

ServerProcess::ServerProcess(ServerSettings settings) : database(std::move(settings.Database)) {
  if (database.empty()) database = (folder.Path() / "longshot.db").string();
  log = (folder.Path() / "server.log").string();
  // Port 0 lets the system pick a free port, so servers can run side by side; the real number is
  // read from the log below.
  std::vector<std::string> args = {settings.Binary, "--port", "0",     "--host",
                                   "127.0.0.1",     "--db",   database};
  if (settings.DevLogin) args.push_back("--allow-dev-login");
  args.insert(args.end(), settings.Arguments.begin(), settings.Arguments.end());
  pid = fork();
  if (pid == 0) {
    if (std::FILE* out = std::fopen(log.c_str(), "w")) {
      // Both streams go to the log file, which the parent polls for the port and quotes when the
      // start fails.
      dup2(fileno(out), STDOUT_FILENO);
      dup2(fileno(out), STDERR_FILENO);
    }
    std::vector<char*> argv;
    // The pointers refer into `args`, which stays alive until execv replaces the process. execv
    // needs the null entry that ends the list.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv failed. _exit skips the exit handlers and stdio buffers copied from
    // the test process, which exit would run and flush a second time.
    _exit(127);
  }
  // The start-up line names the port it found free; 15 s covers a slow, shared machine.
  const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
  std::string printed;
  // Each pass reads the log again from its start, every 50 ms for up to 300 passes. Watching the
  // log needs no request, so the server's rate buckets are still full when a test begins.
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
  // Covers a failed fork, an early exit and a timeout alike. After a timeout the pid is still set,
  // so the destructor stops the slow server.
  if (port == 0) failure = "the server did not start: " + printed;
}

ServerProcess::~ServerProcess() {
  // Runs before the members are destroyed, so the server has ended by the time its folder goes.
  if (pid > 0) Stop(5);
}

int ServerProcess::Stop(double seconds) {
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Polls without blocking so the deadline holds. A reaped child clears the pid, which makes a
  // second Stop return -1 at once.
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    usleep(10'000);
  }
  kill(pid, SIGKILL);
  // This wait can block without a limit because SIGKILL cannot be caught or ignored.
  waitpid(pid, &status, 0);
  pid = -1;
  return -1;
}

void ServerProcess::Kill() {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  // Waiting for the end means the process has let go of its port and files before the test goes
  // on, for example to start another server on the same database.
  waitpid(pid, nullptr, 0);
  pid = -1;
}

std::string ServerProcess::Log() const {
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Finds a line such as "VmRSS:    12345 kB" and returns 12345: atol skips the blanks and stops
// before the unit. The colon in the prefix keeps a field from matching a longer name that starts
// the same way.
long ServerProcess::StatusField(const char* field) const {
  if (pid <= 0) return -1;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  return -1;
}

long ServerProcess::ResidentKilobytes() const { return StatusField("VmRSS"); }
long ServerProcess::PeakKilobytes() const { return StatusField("VmHWM"); }

long long ServerProcess::Metric(const std::string& series) const {
  httplib::Client client("127.0.0.1", port);
  const httplib::Result page = client.Get("/metrics");
  if (!page) return -1;
  // The newline before and the space after tie the match to a whole series at the start of a line,
  // so a name that is only part of a longer one is not taken. A series not on the page counts as
  // 0, and no answer as -1.
  const std::string line = "\n" + series + " ";
  const std::size_t at = page->body.find(line);
  if (at == std::string::npos) return 0;
  return std::atoll(page->body.c_str() + at + line.size());
}

int ConnectFrom(int port, const std::string& from, int timeoutSeconds) {
  // Close-on-exec keeps a server started later from inheriting the socket, which would hold the
  // connection open after the test closes it.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  // Set before connect because on Linux the send timeout limits connecting as well.
  if (timeoutSeconds > 0) {
    const timeval timeout{timeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  // Binding first fixes the source address the server will see. The local port stays 0, so the
  // system picks one.
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

RawConnection::RawConnection(int port, const std::string& from) : socket(ConnectFrom(port, from)) {}

RawConnection::~RawConnection() {
  if (socket >= 0) close(socket);
}

RawConnection::RawConnection(RawConnection&& other) noexcept
    : socket(other.socket), closed(other.closed) {
  // Leaves the moved-from object without a socket, so its destructor does not close the descriptor
  // that now belongs to this one.
  other.socket = -1;
}

bool RawConnection::Send(std::string_view bytes) {
  while (!bytes.empty() && socket >= 0) {
    // send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL turns
    // a closed connection into an error return; otherwise SIGPIPE would end the test process.
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) {
      closed = true;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return socket >= 0;
}

std::string RawConnection::Receive(double seconds, std::string_view until) {
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (socket >= 0 && !closed) {
    // The time left is worked out anew for each chunk, so a server that sends a little at a time
    // cannot stretch the wait past the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{socket, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[4096];
    const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
    if (got <= 0) {
      closed = true;
      break;
    }
    received.append(chunk, static_cast<std::size_t>(got));
    // Searches all that has arrived, so a marker split between two chunks is still found. Bytes
    // that follow it in the same chunk are returned too.
    if (!until.empty() && received.find(until) != std::string::npos) break;
  }
  return received;
}

int ServerProcess::Count(const std::string& route, int status) const {
  httplib::Client client("127.0.0.1", port);
  const httplib::Result page = client.Get("/metrics");
  if (!page) return -1;
  // Unlike Metric, this is not tied to the start of a line, so the name may carry a prefix on the
  // page. The labels must be exactly these two, in this order.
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
  // Any method other than GET and PUT is sent as POST.
  httplib::Result result = method == "GET" ? client.Get(path.c_str(), headers)
                           : method == "PUT"
                               ? client.Put(path.c_str(), headers, body, "application/json")
                               : client.Post(path.c_str(), headers, body, "application/json");
  HttpAnswer answer;
  if (!result) return answer;
  answer.status = result->status;
  // With exceptions off, a body that is not JSON becomes a discarded value, so callers can still
  // look at the status.
  answer.body = Json::parse(result->body, nullptr, false);
  answer.retryAfter = result->get_header_value("Retry-After");
  return answer;
}

std::pair<int, std::string> RunCommand(const std::string& command) {
  const CommandRun run = RunAndCapture(command + " 2>&1");
  return {run.ExitCode(), run.Output};
}

bool ServerTakes(const std::string& binary, const std::string& option) {
  return RunCommand("'" + binary + "' --help").second.find(option) != std::string::npos;
}

// Uses the "custom" kind, so the server needs --allow-dev-login, which ServerProcess passes by
// default. Each call opens another session, and under a low cap per account that can end an older
// one.
std::optional<Session> LoginDevice(const std::string& url, const std::string& deviceId) {
  const Json body = {
      {"title", "LS7Q2"}, {"kind", "custom"}, {"device_id", deviceId}, {"create", true}};
  const HttpAnswer answer = Call(url, "POST", "/v1/login", body.dump());
  if (answer.status != 200 || !answer.body.is_object()) return std::nullopt;
  return Session{answer.body["player_id"].get<std::string>(),
                 answer.body["session_token"].get<std::string>(),
                 answer.body["created"].get<bool>()};
}

std::string SeedAccount(const ServerProcess& server, const std::string& deviceId,
                        const Json& statistics, const Json& data) {
  const auto session = LoginDevice(server.Url(), deviceId);
  if (!session) return deviceId + " cannot log in";
  std::vector<std::pair<std::string, std::int32_t>> values;
  for (const Json& s : statistics) values.emplace_back(s["name"], s["value"].get<std::int32_t>());
  // Opens its own connection to the database the running server uses, and closes it at the end of
  // the block, before the data upload. A storage error becomes the returned text.
  try {
    const auto database = Server::OpenDatabase(server.Database(), 1);
    Server::Storage(*database).PutStatistics(session->playerId, values, 0);
  } catch (const std::exception& failure) {
    return std::string("statistics not stored: ") + failure.what();
  }
  // The user data goes through the ordinary route, so its limits on keys and value lengths apply
  // here as well.
  const int kept = Call(server.Url(), "PUT", "/v1/players/" + session->playerId + "/data",
                        Json{{"data", data}}.dump(), session->token)
                       .status;
  if (kept != 200) return "user data not stored: HTTP " + std::to_string(kept);
  return {};
}

Json HeldFor(const std::string& url, const std::string& deviceId) {
  const auto session = LoginDevice(url, deviceId);
  if (!session) return Json();
  // Starting from empty objects makes an account with nothing stored compare equal to {} and not
  // to null. The loops then turn [{"name":"top_distance","value":10}] into {"top_distance":10},
  // and keep only the value of each data record.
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
  // Captures copies, because the returned function and the factory inside it run after the
  // arguments here may be gone.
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

void PostgresDatabase::RunAsAdmin(const std::string& sql) {
  Server::OpenPostgresConnection(AdminUri())->RunScript(sql);
}

PostgresDatabase::PostgresDatabase() {
  const std::string admin = AdminUri();
  const std::size_t at = admin.find("/postgres");
  // With no cluster set, or a URI that does not name the "postgres" database, name and uri stay
  // empty and the destructor has nothing to drop.
  if (at == std::string::npos) return;
  name = "longshot_test_" + Server::RandomHex(6);
  Server::OpenPostgresConnection(admin)->RunScript("CREATE DATABASE " + name);
  uri = admin.substr(0, at) + "/" + name + admin.substr(at + 9);
}

PostgresDatabase::~PostgresDatabase() {
  if (name.empty()) return;
  try {
    // The drop goes through the admin database because PostgreSQL will not drop the one a
    // connection is using. FORCE ends sessions still open on it, and errors are swallowed because
    // an exception leaving a destructor would end the test program.
    Server::OpenPostgresConnection(AdminUri())
        ->RunScript("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  } catch (const std::exception&) {
  }
}
