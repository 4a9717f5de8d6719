// The native backend client against the real game server on a free loopback port: requests return
// at once, and their handlers run later on the thread that steps the scene, in frame step 1; a
// server that never answers ends in a transport error after the time-out while frames go on; an
// HTTP module that is missing or broken fails every request with the reason, and play goes on.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/httplib/http_backend_client.h"
#include "tests/server/server_support.h"

namespace {

/// Steps `scene` at 60 frames per second of real time until `done` or `seconds` have passed;
/// returns the frames run.
int StepUntil(Scene& scene, const std::function<bool()>& done, double seconds) {
  int frames = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && std::chrono::steady_clock::now() < end) {
    scene.RunFrame(1.0f / 60.0f);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  return frames;
}

TEST(BackendClientTest, HandlersRunOnTheSceneThreadInAFrameNeverInsideTheCall) {
  ServerProcess server;
  ASSERT_EQ(server.Failure(), "");
  Scene scene;
  HttpBackendClient client(scene, {server.Url(), "LS7Q2", "", ""});
  EXPECT_EQ(scene.TryService<BackendClient>(), &client);
  const std::thread::id main = std::this_thread::get_id();
  std::optional<BackendLoginResult> login;
  std::thread::id ranOn;
  client.LoginWithDevice(
      EDeviceKind::CUSTOM, "desk-1", true,
      [&](const BackendLoginResult& result) {
        login = result;
        ranOn = std::this_thread::get_id();
      },
      [](const BackendError& error) { ADD_FAILURE() << error.GenerateErrorReport(); });
  EXPECT_FALSE(login) << "a request returns at once";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(login) << "the answer waits for the next frame step";
  StepUntil(
      scene, [&] { return login.has_value(); }, 10);
  ASSERT_TRUE(login);
  EXPECT_EQ(ranOn, main);
  EXPECT_TRUE(login->NewlyCreated);
  EXPECT_TRUE(client.IsSignedIn());
  EXPECT_EQ(client.PlayerId(), login->PlayerId);

  // Requests sent together all come back, each to its own handler.
  std::vector<StatisticValue> statistics;
  std::map<std::string, UserDataRecord> data;
  int done = 0;
  const auto fail = [](const BackendError& error) { ADD_FAILURE() << error.GenerateErrorReport(); };
  client.UpdatePlayerStatistics(
      {{"top_distance", 77}, {"level_power", 2}}, [&] { ++done; }, fail);
  client.UpdateUserData(
      {{"currency_soft", "-5"}}, [&] { ++done; }, fail);
  client.GetPlayerStatistics(
      [&](const std::vector<StatisticValue>& result) {
        statistics = result;
        ++done;
      },
      fail);
  client.GetUserData(
      client.PlayerId(),
      [&](const std::map<std::string, UserDataRecord>& result) {
        data = result;
        ++done;
      },
      fail);
  EXPECT_EQ(client.Pending(), 4u);
  StepUntil(
      scene, [&] { return done == 4; }, 10);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(statistics, (std::vector<StatisticValue>{{"level_power", 2}, {"top_distance", 77}}));
  EXPECT_EQ(data["currency_soft"].Value, "-5");
  EXPECT_EQ(client.Pending(), 0u);
}

TEST(BackendClientTest, AServerThatNeverAnswersEndsInATransportErrorWhileFramesGoOn) {
  // A socket that listens but never accepts: the connection opens, no answer ever comes.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(silent, 8), 0);
  socklen_t size = sizeof address;
  getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  Scene scene;
  std::optional<BackendError> error;
  {
    HttpBackendClient client(scene, {url, "LS7Q2", "", ""});
    client.LoginWithDevice(
        EDeviceKind::CUSTOM, "desk-2", true,
        [](const BackendLoginResult&) { ADD_FAILURE() << "no answer can come"; },
        [&](const BackendError& e) { error = e; });
    const int frames = StepUntil(
        scene, [&] { return error.has_value(); }, 15);
    EXPECT_GT(frames, 60) << "the frame loop went on while the request waited";
    ASSERT_TRUE(error);
    EXPECT_EQ(error->HttpStatus, 0);
    EXPECT_FALSE(client.IsSignedIn());
    // Player requests before a login fail in a frame as well, with 401.
    std::optional<BackendError> refused;
    client.GetPlayerStatistics([](const std::vector<StatisticValue>&) {},
                               [&](const BackendError& e) { refused = e; });
    EXPECT_FALSE(refused);
    scene.RunFrame(1.0f / 60.0f);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->HttpStatus, 401);
  }
  EXPECT_EQ(scene.TryService<BackendClient>(), nullptr)
      << "a destroyed client is no longer the service";
  close(silent);
}

TEST(BackendClientTest, AMissingOrBrokenNetworkModuleFailsEachRequestWithItsReasonOffline) {
  TempDir dir;
  std::ofstream(dir.Path() / "not-a-library.so") << "text, not a shared object\n";
  const struct {
    std::filesystem::path Module;
    const char* Reason;  // a fragment of the error every request ends with
  } cases[] = {
      {dir.Path() / "missing.so", "No such file"},
      {dir.Path() / "not-a-library.so", "not-a-library.so"},
      {"libm.so.6", "is not the game's HTTP module"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Module.string());
    LogCapture log;
    Scene scene;
    HttpBackendClient client(scene, {"http://127.0.0.1:9", "LS7Q2", "", ""}, c.Module);
    std::vector<BackendError> errors;
    const auto failed = [&](const BackendError& e) { errors.push_back(e); };
    client.LoginWithDevice(
        EDeviceKind::CUSTOM, "desk-3", true,
        [](const BackendLoginResult&) { ADD_FAILURE() << "no module, no login"; }, failed);
    client.GetBoard(
        "distance", EBoardPeriod::ALL_TIME, 10, 2,
        [](const BoardPage&) { ADD_FAILURE() << "no module, no board"; }, failed);
    StepUntil(
        scene, [&] { return errors.size() == 2; }, 10);
    ASSERT_EQ(errors.size(), 2u);
    for (const BackendError& e : errors) {
      EXPECT_EQ(e.HttpStatus, 0);
      EXPECT_NE(e.ErrorMessage.find("the network module could not be loaded"), std::string::npos)
          << e.ErrorMessage;
      EXPECT_NE(e.ErrorMessage.find(c.Reason), std::string::npos) << e.ErrorMessage;
    }
    EXPECT_FALSE(client.IsSignedIn());
    const auto said = std::count_if(log.Lines().begin(), log.Lines().end(), [&](const LogLine& l) {
      return l.text.find("could not be loaded") != std::string::npos &&
             l.text.find(c.Reason) != std::string::npos;
    });
    EXPECT_EQ(said, 1) << "said once, however many requests fail";
  }
}

}  // namespace
