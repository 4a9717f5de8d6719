// The stored settings' writer: one store's disk writes and removals, done in the order they were
// asked for, either on a thread of its own (the desktop: a frame never waits on the disk's syncs)
// or at once on the caller's thread (the browser, whose folder is in memory and has no threads).
// Owned by its StoredSettings, which queues from the main thread; the jobs themselves are the
// store's (WriteFile, RemoveFile), so every write keeps its atomic form.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

/// Where a store's writes are done.
enum class ESettingsWrites {
  AT_ONCE,      // on the calling thread, before the call returns
  ON_A_WORKER,  // queued for the writer's thread; the call returns at once (at once in the
                // browser's build, which has no threads)
};

/// Ordered, coalescing queue of disk jobs with a worker.
///
/// - Order: jobs reach the disk one at a time in the order they were queued, so whatever a crash
///   leaves is what it would have left had each been done at once, at some point between two
///   calls.
/// - Coalescing: a job for the key of the last job still waiting (not started) takes that job's
///   place, so a burst of saves of one key makes one write. A job further back is never replaced:
///   that would put its key's new value on the disk before writes queued after it.
/// - Outcomes: each job's success or failure is kept per key (failures counted); WaitFor tells a
///   caller whose next step needs the disk (a copy kept aside before its original is written over).
/// - The queue holds at most MaxQueued jobs: past that a job waits for room (a disk that far
///   behind is failing anyway, and memory must not grow without bound).
/// - Destruction finishes every queued job, then stops the thread: a process that exits normally
///   has written everything it was asked to.
class SettingsWriter {
 public:
  struct Job {
    std::string Key;
    std::optional<std::string> Value;  // none: remove the key's file
  };
  /// Does `job` on the disk; true when it got there. Called on the writer's thread (or the
  /// caller's, at once), one job at a time.
  using Perform = std::function<bool(const Job& job)>;
  static constexpr std::size_t MaxQueued = 64;

  SettingsWriter(ESettingsWrites where, Perform perform);
  ~SettingsWriter();
  SettingsWriter(const SettingsWriter&) = delete;
  SettingsWriter& operator=(const SettingsWriter&) = delete;

  ESettingsWrites Where() const { return where; }
  /// Queues `job`. At once: done before returning, and the result is whether it reached the disk;
  /// on a worker: true (the outcome comes later, see Failures and WaitFor).
  bool Queue(Job job);
  /// Counts a job that was refused before it could be queued (a key that must not be written) as
  /// a failure of `key`.
  void Refuse(std::string_view key);
  /// Waits until every job queued so far is done.
  void Flush();
  /// Waits until the last job queued for `key` is done; true when it reached the disk (also when
  /// none was ever queued or refused), false when it failed or was refused.
  bool WaitFor(std::string_view key);
  /// Jobs that failed or were refused since construction: all of them, or those of `key`.
  int Failures() const;
  int Failures(std::string_view key) const;

 private:
  struct Queued {
    Job Work;
    std::uint64_t Ticket = 0;
  };
  struct KeyState {
    std::uint64_t LastQueued = 0;  // ticket of the key's newest job (0: none)
    std::uint64_t LastDone = 0;    // ticket of the key's newest finished job
    bool LastOk = true;
    int Failures = 0;
  };
  void Work();
  /// Runs `job`, catching what it throws; then records its outcome. Called without the lock.
  void Run(const Queued& job);
  /// Does every queued job on this thread (when no writer thread could be made).
  void DrainHere(std::unique_lock<std::mutex>& lock);
  bool Idle() const { return queue.empty() && !busy; }

  const ESettingsWrites where;
  const Perform perform;
  mutable std::mutex mutex;
  std::condition_variable changed;  // a job queued, done, or the writer told to stop
  std::deque<Queued> queue;         // guarded by mutex, as is everything below
  std::map<std::string, KeyState, std::less<>> keys;
  std::uint64_t nextTicket = 1;
  int failures = 0;
  bool busy = false;  // the writer is doing a job taken off the queue
  bool stopping = false;
  bool noThread = false;  // the thread could not be made: jobs are done at once
  std::thread worker;     // started by the first job queued on a worker
};
