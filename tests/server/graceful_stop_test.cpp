// Stopping the game server with SIGTERM, as a service manager does: the request in flight is
// answered (and its connection closed), idle and half-sent connections are closed at once, no new
// connection is taken, the database is closed and the process exits 0; a request still running
// at the stop deadline is cut and the exit says so.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/server/server_support.h"

namespace {

using Clock = std::chrono::steady_clock;

/// Starts a GET of the player's data that the server holds for `delayMs` (a test fault), on a
/// raw connection whose whole answer lands in `answer`; returns once the request is in flight.
std::thread SlowRead(const ServerProcess& server, const Session& player, int delayMs,
                     std::string& answer) {
  EXPECT_EQ(Call(server.Url(), "POST", "/v1/test/fail",
                 Json{{"route", "get_user_data"}, {"delay_ms", delayMs}}.dump())
                .status,
            200);
  std::thread reader([&server, player, &answer] {
    RawConnection c(server.Port());
    c.Send("GET /v1/players/" + player.playerId +
           "/data HTTP/1.1\r\nHost: x\r\nAuthorization: " + "Bearer " + player.token + "\r\n\r\n");
    answer = c.Receive(20);
  });
  // In flight: this metrics request and the slow one (an answered request is no longer counted
  // by the time its client reads the answer).
  const auto start = Clock::now();
  long long inFlight = 0;
  while ((inFlight = server.Metric("requests_in_flight")) < 2 &&
         Clock::now() - start < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(inFlight, 2) << "the slow request never came in flight";
  return reader;
}

TEST(ServerStopTest, SigtermAnswersTheRequestInFlightClosesTheRestAndExitsZero) {
  ServerProcess server({"--test-faults"});
  ASSERT_EQ(server.Failure(), "");
  const auto player = LoginDevice(server.Url(), "device-a");
  ASSERT_TRUE(player);
  RawConnection idle(server.Port());
  idle.Send("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_NE(idle.Receive(2, "}"), "") << "answered, and kept alive";
  RawConnection halfSent(server.Port());
  halfSent.Send("GET /v1/health HTTP/1.1\r\nHost:");

  std::string answer;
  std::thread reader = SlowRead(server, *player, 1000, answer);
  const auto start = Clock::now();
  EXPECT_EQ(server.Stop(), 0) << server.Log();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  reader.join();
  EXPECT_LT(seconds, 5) << "the stop waited for the request, not for its deadline";
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200") << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\"data\""), std::string::npos) << answer;
  idle.Receive(0.5);
  halfSent.Receive(0.5);
  EXPECT_TRUE(idle.Closed());
  EXPECT_TRUE(halfSent.Closed());
  EXPECT_FALSE(RawConnection(server.Port()).Connected()) << "nothing listens any more";
  EXPECT_NE(server.Log().find("longshot-server: stopped"), std::string::npos) << server.Log();
}

TEST(ServerStopTest, ARequestPastTheStopDeadlineIsCutAndTheExitSaysSo) {
  ServerProcess server({"--test-faults", "--stop-seconds", "0.3"});
  ASSERT_EQ(server.Failure(), "");
  const auto player = LoginDevice(server.Url(), "device-a");
  ASSERT_TRUE(player);
  std::string answer;
  std::thread reader = SlowRead(server, *player, 3000, answer);
  const auto start = Clock::now();
  EXPECT_EQ(server.Stop(), 1);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  reader.join();
  EXPECT_LT(seconds, 2.5) << "cut at the deadline, not after the request's 3 s";
  EXPECT_EQ(answer, "") << "no answer on a cut connection";
  EXPECT_NE(server.Log().find("requests still running at the stop deadline"), std::string::npos)
      << server.Log();
}

}  // namespace
