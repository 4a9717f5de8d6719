// A fixed set of threads that run the requests' work (their database calls) off the network
// threads, so a slow query never stalls reading and writing the connections. Its queue is bounded:
// when it is full a task is refused at once (the server answers 503) instead of waiting behind
// thousands of others.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Server {

class WorkPool {
 public:
  /// Starts `threads` threads; at most `queueLimit` tasks wait for one.
  WorkPool(std::size_t threads, std::size_t queueLimit);
  /// Finishes the tasks already queued, then joins the threads.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  /// Queues `task`; false (and `task` not kept) when the queue is full or the pool is stopping.
  bool TryPost(std::function<void()> task);
  /// Tasks queued or running.
  std::size_t Busy() const;
  /// Waits until no task is queued or running, for at most `limit`; false when some still are.
  bool WaitIdle(std::chrono::milliseconds limit);
  /// True on one of this pool's threads.
  bool OnPoolThread() const;

 private:
  void Work();

  const std::size_t queueLimit;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;             // a task ended
  std::deque<std::function<void()>> queue;  // guarded by mutex
  std::size_t running = 0;                  // guarded by mutex
  bool stopping = false;                    // guarded by mutex
  std::vector<std::thread> threads;
};

}  // namespace Server
