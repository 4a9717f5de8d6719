// The server's command line: each option lands in its setting, and values that are not finite
// numbers in range are refused before anything starts (a NaN or infinite count was once converted
// to an integer as it came).
#include "server/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// All options go through one call, with flags that take no value set between options that do: a
// flag that swallowed the next argument, or an option that left its value behind, would upset what
// follows it.
TEST(ServerOptionsTest, EachOptionSetsItsSetting) {
  std::string error;
  const auto parsed = Server::ParseOptions({"--host",
                                            "0.0.0.0",
                                            "--port",
                                            "0",
                                            "--db",
                                            "postgresql://db/longshot",
                                            "--threads",
                                            "8",
                                            "--db-connections",
                                            "3",
                                            "--session-seconds",
                                            "3600",
                                            "--rate-address",
                                            "5",
                                            "--rate-session",
                                            "0.5/4",
                                            "--content",
                                            "elsewhere",
                                            "--read-replica",
                                            "--test-faults",
                                            "--io-threads",
                                            "3",
                                            "--max-connections",
                                            "500",
                                            "--max-connections-per-address",
                                            "20",
                                            "--request-seconds",
                                            "2.5",
                                            "--idle-seconds",
                                            "1",
                                            "--stop-seconds",
                                            "0.3",
                                            "--trusted-proxy",
                                            "10.0.0.1,::1",
                                            "--sessions-per-account",
                                            "2",
                                            "--allow-dev-login",
                                            "--review-accept",
                                            "a1,b2"},
                                           error);
  // Must be fatal, since every check below reads through the result.
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->Http.Host, "0.0.0.0");
  // 0 is a valid port here, kept as given; binding to it lets the system pick a free one.
  EXPECT_EQ(parsed->Http.Port, 0);
  EXPECT_EQ(parsed->Db, "postgresql://db/longshot");
  EXPECT_EQ(parsed->WorkThreads, 8u);
  EXPECT_EQ(parsed->Http.NetworkThreads, 3u);
  EXPECT_EQ(parsed->Http.Limits.MaxConnections, 500u);
  EXPECT_EQ(parsed->Http.Limits.MaxConnectionsPerAddress, 20u);
  // Durations are given in seconds, fractions allowed, and held in milliseconds: 2.5 becomes 2500,
  // and 0.3 below becomes 300.
  EXPECT_EQ(parsed->Http.Limits.RequestDeadline.count(), 2500);
  EXPECT_EQ(parsed->Http.Limits.IdleLimit.count(), 1000);
  EXPECT_EQ(parsed->Http.Limits.StopDeadline.count(), 300);
  // A comma separates the entries, so the colons of an IPv6 address stay inside its entry, and the
  // order given is kept.
  EXPECT_EQ(parsed->Http.TrustedProxies, (std::vector<std::string>{"10.0.0.1", "::1"}));
  EXPECT_EQ(parsed->Game.SessionsPerAccount, 2);
  EXPECT_TRUE(parsed->Game.AllowDevLogin);
  EXPECT_EQ(parsed->ReviewAccept, (std::vector<std::string>{"a1", "b2"}));
  EXPECT_EQ(parsed->Connections, 3u);
  EXPECT_EQ(parsed->Game.SessionSeconds, 3600);
  EXPECT_EQ(parsed->Game.PerAddress.PerSecond, 5);
  EXPECT_EQ(parsed->Game.PerAddress.Burst, 10) << "the burst defaults to twice the rate";
  // A rate may carry its burst after a slash: 0.5/4 is half a request a second with a burst of 4,
  // in place of the default of twice the rate, which would be 1.
  EXPECT_EQ(parsed->Game.PerSession.PerSecond, 0.5);
  EXPECT_EQ(parsed->Game.PerSession.Burst, 4);
  EXPECT_EQ(parsed->ContentDirectory, "elsewhere");
  EXPECT_TRUE(parsed->Game.ReadReplica);
  EXPECT_TRUE(parsed->Game.TestFaults);
  EXPECT_FALSE(parsed->ShowHelp);

  // Asking for help does not stop the parsing or discard the other options: the rate set beside it
  // is still read.
  const auto off = Server::ParseOptions({"--rate-address", "0", "-h"}, error);
  ASSERT_TRUE(off) << error;
  EXPECT_EQ(off->Game.PerAddress.PerSecond, 0);
  EXPECT_EQ(off->Game.PerAddress.Burst, 0) << "a rate of 0 switches the limit off";
  EXPECT_TRUE(off->ShowHelp);
}

TEST(ServerOptionsTest, TheDatabaseMayComeFromTheEnvironmentAndTheCommandLineWins) {
  std::string error;
  // The environment belongs to the whole process, so the variable is removed as soon as both
  // parses are done. That comes before the assertion, which may leave the test early and would
  // otherwise leave the value to later tests.
  setenv("LONGSHOT_DB", "postgresql://longshot:secret@db/longshot", 1);
  const auto fromEnvironment = Server::ParseOptions({}, error);
  const auto given = Server::ParseOptions({"--db", "other.db"}, error);
  unsetenv("LONGSHOT_DB");
  ASSERT_TRUE(fromEnvironment && given) << error;
  EXPECT_EQ(fromEnvironment->Db, "postgresql://longshot:secret@db/longshot");
  EXPECT_EQ(given->Db, "other.db");
  // With neither the option nor the variable, the default file is used; this parse has to come
  // after the variable is removed.
  EXPECT_EQ(Server::ParseOptions({}, error)->Db, "longshot.db");
}

TEST(ServerOptionsTest, ValuesOutOfRangeOrNotFiniteAreRefused) {
  // The cases cover each way a value can be wrong: just past an edge (65536 for a port), a
  // fraction where a whole count is needed, not finite, finite but too large for any integer type
  // (1e300), a bad burst after a good rate, a host name where an address belongs, an empty entry
  // after a trailing comma, a missing value and an unknown option. NaN needs a check of its own,
  // because it compares false with both ends of a range and so passes a plain test for too small
  // or too large.
  const std::vector<std::vector<std::string>> cases = {
      {"--port", "65536"},
      {"--port", "80.5"},
      {"--port", "nan"},
      {"--threads", "nan"},
      {"--threads", "0"},
      {"--threads", "1.5"},
      {"--db-connections", "inf"},
      {"--session-seconds", "inf"},
      {"--session-seconds", "1e300"},
      {"--session-seconds", "0"},
      {"--rate-address", "inf"},
      {"--rate-address", "-1"},
      {"--rate-session", "5/0"},
      {"--rate-session", "5/nan"},
      {"--host", ""},
      {"--db"},
      {"--verbose"},
      {"--io-threads", "0"},
      {"--request-seconds", "0"},
      {"--idle-seconds", "nan"},
      {"--trusted-proxy", "nginx.internal"},
      {"--trusted-proxy", "10.0.0.1,"},
      {"--sessions-per-account", "0"},
      {"--review-reject", ""},
  };
  for (const std::vector<std::string>& args : cases) {
    // A fresh string for each case, so that a message left by an earlier one cannot satisfy the
    // check below.
    std::string error;
    EXPECT_FALSE(Server::ParseOptions(args, error)) << testing::PrintToString(args);
    // The message has to name the option at fault, so that whoever typed a long command line can
    // find it.
    EXPECT_NE(error.find(args[0]), std::string::npos) << error;
  }
}

}  // namespace
