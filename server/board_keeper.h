// Removes the weekly boards once their keeping ends (server/board_week.h: WeeksKept weeks after
// the week ended): at start and then every `period`, on a thread of its own with a connection of
// the pool, a batch of rows at a time. A failure is written to stderr and tried again next time.
// Owned by main(); stops (waiting for a removal under way) when destroyed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Server {

class Storage;

class BoardKeeper {
 public:
  explicit BoardKeeper(Storage& storage, std::chrono::seconds period = std::chrono::hours(1));
  ~BoardKeeper();
  BoardKeeper(const BoardKeeper&) = delete;
  BoardKeeper& operator=(const BoardKeeper&) = delete;

 private:
  void Run();

  Storage& storage;
  std::chrono::seconds period;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;  // guarded by mutex
  std::thread thread;
};

}  // namespace Server
