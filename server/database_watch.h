// Whether the database answers, as the requests find it: one log line when it stops answering
// (with its reason) and one when it answers again (with how long it was gone and how many calls
// failed meanwhile), instead of a line for every refused request; the counts for the metrics page.
// Thread-safe.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace Server {

class DatabaseWatch {
 public:
  /// A call found the database unreachable or unusable.
  void Failed(const std::string& reason);
  /// A call was answered.
  void Answered() {
    if (down.load(std::memory_order_relaxed)) Returned();
  }

  bool Down() const { return down; }
  std::int64_t Outages() const { return outages; }
  std::int64_t FailedCalls() const { return failedCalls; }

 private:
  void Returned();

  std::atomic<bool> down{false};
  std::atomic<std::int64_t> outages{0}, failedCalls{0};
  std::mutex mutex;
  std::chrono::steady_clock::time_point since;  // guarded: when the outage began
  std::int64_t failedInOutage = 0;              // guarded
};

}  // namespace Server
