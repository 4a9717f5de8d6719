// Group commit for logins: one thread takes every login waiting and commits them all in one write
// transaction, then hands each its outcome. While one group commits, the next one gathers, so under
// load a transaction carries as many logins as arrived meanwhile, and none waits for another's
// commit on its own. Every login's outcome comes only after its transaction has committed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/storage.h"

namespace Server {

class LoginWriter {
 public:
  /// Commits a group of logins in one transaction: an outcome for each, in order.
  using CommitGroup = std::function<std::vector<LoginOutcome>(const std::vector<DeviceLogin>&)>;
  static constexpr std::size_t MaxGroup = 256;

  explicit LoginWriter(CommitGroup commit);
  /// Commits what is queued, then stops the thread.
  ~LoginWriter();
  LoginWriter(const LoginWriter&) = delete;
  LoginWriter& operator=(const LoginWriter&) = delete;

  /// Queues `login`; `done` runs on the writer's thread once its group has committed (or failed).
  void Submit(DeviceLogin login, LoginDone done);

 private:
  void Write();

  CommitGroup commit;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::pair<DeviceLogin, LoginDone>> queue;  // guarded by mutex
  bool stopping = false;                                // guarded by mutex
  std::thread thread;
};

}  // namespace Server
