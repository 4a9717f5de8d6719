/*
 * The thread alternates between a removal pass with the mutex free and a timed wait on it; the
 * destructor sets the flag, wakes the wait and joins.
 */
#include "server/board_keeper.h"

#include <cstdio>
#include <exception>

#include "server/board_week.h"
#include "server/storage.h"

namespace Server {

// The thread is the last member declared, so the mutex, condition and flag exist before Run uses
// them.
BoardKeeper::BoardKeeper(Storage& storage_, std::chrono::seconds period_)
    : storage(storage_), period(period_), thread([this] { Run(); }) {}

BoardKeeper::~BoardKeeper() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  thread.join();
}

void BoardKeeper::Run() {
  std::unique_lock lock(mutex);
  while (!stopping) {
    lock.unlock();
    try {
      const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
      const int removed = storage.RemoveWeeklyBoards(now - WeeksKept * WeekSeconds);
      if (removed > 0)
        std::printf("longshot-server: removed %d weekly board(s) past their keeping\n", removed);
    } catch (const std::exception& error) {
      // An exception leaving the thread's function would end the whole process.
      std::fprintf(stderr, "longshot-server: weekly boards not removed: %s\n", error.what());
    }
    lock.lock();
    wake.wait_for(lock, period, [this] { return stopping; });
  }
}

}  // namespace Server
