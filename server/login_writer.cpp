/*
 * Logins pass through a mutex-guarded queue to a single thread, which takes a batch, then commits
 * it and runs the callbacks with the mutex released, so Submit does not wait for a commit.
 */
#include "server/login_writer.h"

#include <cstdio>

namespace Server {

LoginWriter::LoginWriter(CommitGroup commit_) : commit(std::move(commit_)) {
  thread = std::thread([this] { Write(); });
}

LoginWriter::~LoginWriter() {
  {
    std::lock_guard lock(mutex);
    // Set under the mutex so the writer cannot miss it between testing its condition and going to
    // sleep.
    stopping = true;
  }
  wake.notify_one();
  thread.join();
}

void LoginWriter::Submit(DeviceLogin login, LoginDone done) {
  {
    std::lock_guard lock(mutex);
    queue.emplace_back(std::move(login), std::move(done));
  }
  wake.notify_one();
}

void LoginWriter::Write() {
  std::vector<DeviceLogin> logins;
  std::vector<LoginDone> dones;
  for (;;) {
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [this] { return stopping || !queue.empty(); });
      // The queue decides, not the flag, so a stop still drains what waits: 600 logins go as
      // groups of 256, 256 and 88.
      if (queue.empty()) return;  // stopping, and all committed
      while (!queue.empty() && logins.size() < MaxGroup) {
        logins.push_back(std::move(queue.front().first));
        dones.push_back(std::move(queue.front().second));
        queue.pop_front();
      }
    }
    std::vector<LoginOutcome> outcomes;
    try {
      outcomes = commit(logins);
    } catch (const std::exception& failure) {
      const auto* database = dynamic_cast<const DatabaseError*>(&failure);
      outcomes.assign(logins.size(), LoginOutcome{std::nullopt, failure.what(),
                                                  database && database->Unavailable});
    }
    // Callbacks take outcomes by index, so a commit that returned too few is padded.
    outcomes.resize(logins.size(), LoginOutcome{std::nullopt, "no outcome", false});
    for (std::size_t i = 0; i < dones.size(); ++i) {
      try {
        dones[i](outcomes[i]);
      } catch (const std::exception& failure) {  // one answer's failure is not the others'
        std::fprintf(stderr, "longshot-server: answering a login: %s\n", failure.what());
      }
    }
    logins.clear();
    dones.clear();
  }
}

}  // namespace Server
