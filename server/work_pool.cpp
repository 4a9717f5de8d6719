/*
 * Runs queued tasks, oldest first, on threads that each loop in Work. One mutex guards the queue,
 * the running count and the stop flag, and is released while a task runs. TryPost wakes a worker,
 * and the worker that leaves nothing queued or running wakes WaitIdle.
 */
#include "server/work_pool.h"

namespace Server {
namespace {
thread_local const WorkPool* currentPool = nullptr;  // the pool whose thread this is
}  // namespace

WorkPool::WorkPool(std::size_t count, std::size_t queueLimit_) : queueLimit(queueLimit_) {
  // A count of 0 still starts one thread, or queued tasks would never run.
  for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i)
    threads.emplace_back([this] { Work(); });
}

WorkPool::~WorkPool() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  for (std::thread& thread : threads) thread.join();
}

bool WorkPool::TryPost(std::function<void()> task) {
  {
    std::lock_guard lock(mutex);
    // Running tasks don't count: 2 busy threads and a limit of 3 allow 5 tasks in all.
    if (stopping || queue.size() >= queueLimit) return false;
    queue.push_back(std::move(task));
  }
  wake.notify_one();
  return true;
}

std::size_t WorkPool::Busy() const {
  std::lock_guard lock(mutex);
  return queue.size() + running;
}

bool WorkPool::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex);
  return idle.wait_for(lock, limit, [this] { return queue.empty() && running == 0; });
}

bool WorkPool::OnPoolThread() const { return currentPool == this; }

void WorkPool::Work() {
  currentPool = this;
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return stopping || !queue.empty(); });
    if (queue.empty()) return;  // stopping, and nothing left to finish
    std::function<void()> task = std::move(queue.front());
    queue.pop_front();
    // Counted before the unlock, so WaitIdle can't see an empty queue and miss this task.
    ++running;
    lock.unlock();
    task();
    task = nullptr;  // what it captured goes before the count says it is done
    lock.lock();
    --running;
    if (running == 0 && queue.empty()) idle.notify_all();
  }
}

}  // namespace Server
