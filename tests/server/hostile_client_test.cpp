// The game server against clients that do not play fair, each from loopback addresses of its own
// (127.0.0.x): for every kind of attack, the limit that ends it, an ordinary player's requests
// answered meanwhile, and the server's memory kept small. One server with short deadlines serves
// the whole table, case after case.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/server/server_support.h"

namespace {

using Clock = std::chrono::steady_clock;

/// Sends `bytes` in pieces of `piece` until the server closes or `limit` bytes went: how many
/// went.
std::size_t Flood(RawConnection& connection, const std::string& start, const std::string& piece,
                  std::size_t limit) {
  // Counts only pieces that Send took whole, so the piece that failed is left out. The limit is
  // tested before each piece, so the total may pass it by less than one piece. Bytes still waiting
  // in socket buffers count too, which is why the total can be higher than what the server read.
  std::size_t sent = 0;
  if (!connection.Send(start)) return 0;
  sent += start.size();
  while (sent < limit && connection.Send(piece)) sent += piece.size();
  return sent;
}

/// A table case: `attack` runs (and checks what the attack itself met) while `Probe` plays.
struct HostileCase {
  const char* what;
  // The lambdas capture by reference, so they reach the fixture's Probe and player and must run
  // while the test body is alive. Each one's sockets are its locals and close when it returns.
  std::function<void(const ServerProcess&)> attack;
};

class HostileClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A thousand sockets at once are more than the usual 1024 files of a test process.
    rlimit limit{};
    // The soft limit goes up to the hard one, which a process may do without privileges. This is
    // done once for the process, before the first fixture and its server exist.
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  void SetUp() override {
    ASSERT_EQ(server.Failure(), "");
    const auto session = LoginDevice(server.Url(), "honest-player");
    ASSERT_TRUE(session);
    player = *session;
  }

  /// An honest player's reads, each answered quickly, while an attack goes on.
  ::testing::AssertionResult Probe() const {
    // Each round makes one read without a session and one with the player's token. The second
    // allowed covers both together, and the first bad round ends the probe with its reason.
    for (int i = 0; i < 3; ++i) {
      const auto start = Clock::now();
      const HttpAnswer health = Call(server.Url(), "GET", "/v1/health");
      const HttpAnswer data =
          Call(server.Url(), "GET", "/v1/players/" + player.playerId + "/data", "", player.token);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (health.status != 200 || data.status != 200)
        return ::testing::AssertionFailure()
               << "probe answered " << health.status << " and " << data.status;
      if (seconds > 1) return ::testing::AssertionFailure() << "probe took " << seconds << " s";
    }
    return ::testing::AssertionSuccess();
  }

  // A second for a request's head and body, two between a kept-alive connection's requests.
  ServerProcess server{{"--request-seconds", "1", "--idle-seconds", "2",
                        "--max-connections-per-address", "64", "--rate-address", "0"}};
  Session player;
};

TEST_F(HostileClientTest, EachAttackMeetsItsLimitWhileAPlayerIsAnswered) {
  const std::vector<HostileCase> cases = {
      {"slowloris: 64 heads sent a byte at a time",
       [&](const ServerProcess& s) {
         std::vector<RawConnection> slow;
         // 64 is exactly the cap per address, so all of them are taken and only the request
         // deadline can end them.
         for (int i = 0; i < 64; ++i) slow.emplace_back(s.Port(), "127.0.0.2");
         // The head has no closing blank line, and it is 42 bytes long: at one byte per 100 ms it
         // would take 4.2 s, longer than the 4 s loop. The server therefore never has a whole
         // request to answer.
         const std::string head = "GET /v1/health HTTP/1.1\r\nHost: x\r\nX-Slow: ";
         const auto start = Clock::now();
         // Starts at 64 only so that the loop is entered; each round counts afresh, and the loop
         // ends early once no connection takes its byte.
         std::size_t open = slow.size();
         for (std::size_t at = 0; open > 0 && Clock::now() - start < std::chrono::seconds(4);
              ++at) {
           open = 0;
           for (RawConnection& c : slow)
             if (c.Send(std::string(1, head[at % head.size()])) && !c.Closed()) ++open;
           std::this_thread::sleep_for(std::chrono::milliseconds(100));
           // The fourth round ends about 0.4 s in, before the 1 s request deadline, so the probe
           // runs while the slow heads are still open.
           if (at == 3) {
             EXPECT_TRUE(Probe());
           }
         }
         for (RawConnection& c : slow) c.Receive(1);
         for (RawConnection& c : slow) EXPECT_TRUE(c.Closed()) << "cut at the request deadline";
         EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
       }},
      {"a thousand silent connections",
       [&](const ServerProcess& s) {
         std::vector<RawConnection> idle;
         for (int i = 0; i < 1000; ++i)
           idle.emplace_back(s.Port(), "127.0.1." + std::to_string(1 + i / 60));
         for (const RawConnection& c : idle) ASSERT_TRUE(c.Connected());
         EXPECT_TRUE(Probe());
         // The clock starts after the probe. The waits run one after another but overlap in
         // effect: while the first connection waits for its close, the others reach theirs too.
         const auto start = Clock::now();
         for (RawConnection& c : idle) c.Receive(4);
         for (const RawConnection& c : idle) EXPECT_TRUE(c.Closed()) << "closed when idle";
         EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
       }},
      {"header flood: endless header lines on 32 connections",
       [&](const ServerProcess& s) {
         std::vector<std::thread> floods;
         // Sized before the threads start, so each thread writes only its own element and nothing
         // moves; no lock is needed because the results are read after the joins.
         std::vector<std::string> answers(32);
         std::vector<std::size_t> sent(32);
         for (int i = 0; i < 32; ++i)
           floods.emplace_back([&, i] {
             RawConnection c(s.Port(), "127.0.0.3");
             // Each line is complete but the blank line never comes, so only the server can end
             // the head before 64 MB (64 << 20 bytes) have gone.
             sent[i] = Flood(c, "GET /v1/health HTTP/1.1\r\nHost: x\r\n",
                             "X-Flood: " + std::string(1000, 'a') + "\r\n", 64 << 20);
             answers[i] = c.Receive(2);
           });
         EXPECT_TRUE(Probe());
         for (std::thread& t : floods) t.join();
         for (int i = 0; i < 32; ++i) {
           EXPECT_LT(sent[i], 8u << 20) << "the server stopped reading";
           if (!answers[i].empty()) {  // a reset may have taken it
             EXPECT_EQ(answers[i].substr(0, 12), "HTTP/1.1 431");
           }
         }
       }},
      {"a header too many",
       [&](const ServerProcess& s) {
         RawConnection c(s.Port(), "127.0.0.4");
         std::string request = "GET /v1/health HTTP/1.1\r\nHost: x\r\n";
         // With Host these make 101 headers, one over the limit, in less than 1 kB: the count is
         // what gets refused, not the size.
         for (int i = 0; i < 100; ++i) request += "X-" + std::to_string(i) + ": 1\r\n";
         c.Send(request + "\r\n");
         const std::string answer = c.Receive(2);
         EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 431") << answer;
         EXPECT_NE(answer.find("more than 100 headers"), std::string::npos) << answer;
       }},
      {"a chunked body of 64 MB",
       [&](const ServerProcess& s) {
         RawConnection c(s.Port(), "127.0.0.5");
         // The chunk size is hexadecimal: 1000 is 4096, the length of the data after it. No
         // closing chunk of size 0 is sent and no header tells the length, so the server has to
         // count the body as it reads.
         const std::string chunk = "1000\r\n" + std::string(4096, '1') + "\r\n";
         const std::size_t sent = Flood(c,
                                        "PUT /v1/players/" + player.playerId +
                                            "/statistics HTTP/1.1\r\nHost: x\r\n"
                                            "Authorization: Bearer " +
                                            player.token + "\r\nTransfer-Encoding: chunked\r\n\r\n",
                                        chunk, 64 << 20);
         const std::string answer = c.Receive(2);
         EXPECT_LT(sent, 8u << 20) << "the server stopped reading";
         if (!answer.empty()) {  // a reset may have taken it
           EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 413") << answer;
         }
         // Holds even when the 413 itself was lost to a reset.
         EXPECT_GE(s.Metric("requests_refused_total{reason=\"body_too_large\"}"), 1);
       }},
      {"2,000 ranges of the metrics page",
       [&](const ServerProcess& s) {
         RawConnection c(s.Port(), "127.0.0.6");
         // One range and 1,999 more, each asking for the whole page: honoured, they would make an
         // answer of 2,000 copies.
         std::string ranges = "bytes=0-";
         for (int i = 1; i < 2000; ++i) ranges += ",0-";
         c.Send("GET /metrics HTTP/1.1\r\nHost: x\r\nRange: " + ranges +
                "\r\nConnection: close\r\n\r\n");
         const std::string answer = c.Receive(2);
         EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200") << "ranges are ignored";
         EXPECT_EQ(answer.find("multipart"), std::string::npos);
         EXPECT_LT(answer.size(), 64u << 10) << "one plain page";
       }},
      {"65 connections from one address",
       [&](const ServerProcess& s) {
         std::vector<RawConnection> many;
         for (int i = 0; i < 64; ++i) many.emplace_back(s.Port(), "127.0.0.7");
         // Connections are taken in the order they came: once the last is answered, all are in.
         many.back().Send("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
         ASSERT_NE(many.back().Receive(1, "\r\n\r\n"), "");
         RawConnection over(s.Port(), "127.0.0.7");
         // Half a second is shorter than both the 1 s request deadline and the 2 s idle limit, so
         // a close within it comes from the cap and not from a timeout.
         EXPECT_EQ(over.Receive(0.5), "");
         EXPECT_TRUE(over.Closed()) << "closed at once";
         EXPECT_GE(s.Metric("connections_refused_total{reason=\"address\"}"), 1);
         RawConnection other(s.Port(), "127.0.0.8");
         other.Send("GET /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
         EXPECT_EQ(other.Receive(1).substr(0, 12), "HTTP/1.1 200") << "another address is served";
         EXPECT_TRUE(Probe());
       }},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.attack(server);
    EXPECT_TRUE(Probe()) << "after the attack";
  }
  // The peak covers all the cases together, 262,144 kB or 256 MB, so a failure here does not tell
  // which attack used the memory.
  EXPECT_LT(server.PeakKilobytes(), 256 * 1024) << "memory at its peak, in kB";
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
