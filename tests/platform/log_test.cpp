#include "platform/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// The world may be built on a worker while the window opens and logs: lines from two threads
// must all reach a capture, whole and at their level.
TEST(LogTest, LinesFromTwoThreadsAllReachTheCaptureWhole) {
  Debug::SetEcho(false);
  LogCapture capture;
  constexpr int PerThread = 20000;
  std::atomic<int> started{0};
  const auto write = [&started](const std::string& who, ELogLevel level) {
    for (started.fetch_add(1); started.load() < 2;) {  // both threads write at once
    }
    for (int i = 0; i < PerThread; ++i) Debug::Write(level, who + " line " + std::to_string(i));
  };
  std::thread worker(write, "worker", ELogLevel::WARNING);
  write("main", ELogLevel::NORMAL);
  worker.join();
  Debug::SetEcho(true);

  ASSERT_EQ(capture.Lines().size(), 2u * PerThread);
  int fromWorker = 0;
  for (const LogLine& line : capture.Lines()) {
    const bool worker = line.text.rfind("worker line ", 0) == 0;
    EXPECT_TRUE(worker || line.text.rfind("main line ", 0) == 0) << line.text;
    EXPECT_EQ(line.level, worker ? ELogLevel::WARNING : ELogLevel::NORMAL) << line.text;
    fromWorker += worker;
  }
  EXPECT_EQ(fromWorker, PerThread);
  EXPECT_TRUE(capture.Contains("worker line 19999", ELogLevel::WARNING));
  EXPECT_TRUE(capture.Contains("main line 0"));
}
