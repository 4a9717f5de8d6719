#include "platform/settings_writer.h"

#include <exception>
#include <system_error>
#include <utility>

#include "platform/log.h"

namespace {
// The browser's build has no threads: there every store writes at once, and the code of the
// writer's thread is left out of the download.
#ifdef __EMSCRIPTEN__
constexpr bool HasThreads = false;
#else
constexpr bool HasThreads = true;
#endif
}  // namespace

SettingsWriter::SettingsWriter(ESettingsWrites where_, Perform perform_)
    : where(HasThreads ? where_ : ESettingsWrites::AT_ONCE), perform(std::move(perform_)) {}

SettingsWriter::~SettingsWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  // The worker leaves only once the queue is empty.
  if (HasThreads && worker.joinable()) worker.join();
}

bool SettingsWriter::Queue(Job job) {
  if (!HasThreads || where == ESettingsWrites::AT_ONCE) {
    std::uint64_t ticket = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      ticket = nextTicket++;
      keys[job.Key].LastQueued = ticket;
    }
    const Queued queued{std::move(job), ticket};
    Run(queued);
    std::lock_guard<std::mutex> lock(mutex);
    return keys.find(queued.Work.Key)->second.LastOk;
  }

  const std::string key = job.Key;
  std::unique_lock<std::mutex> lock(mutex);
  const std::uint64_t ticket = nextTicket++;
  keys[key].LastQueued = ticket;
  if (!queue.empty() && queue.back().Work.Key == job.Key) {
    // The waiting tail is the same key: its value would be written over at once anyway.
    queue.back() = {std::move(job), ticket};
  } else {
    changed.wait(lock, [&] { return queue.size() < MaxQueued; });
    queue.push_back({std::move(job), ticket});
  }
  if (!worker.joinable() && !noThread) {
    try {
      worker = std::thread([this] { Work(); });
    } catch (const std::system_error& error) {
      noThread = true;
      Debug::LogError(std::string("Settings: no thread for the writer (") + error.what() +
                      "); settings are written at once instead");
    }
  }
  if (noThread) {
    DrainHere(lock);
    return keys.find(key)->second.LastOk;
  }
  lock.unlock();
  changed.notify_all();
  return true;
}

void SettingsWriter::DrainHere(std::unique_lock<std::mutex>& lock) {
  while (!queue.empty()) {
    const Queued job = std::move(queue.front());
    queue.pop_front();
    busy = true;
    lock.unlock();
    Run(job);
    lock.lock();
    busy = false;
  }
  changed.notify_all();
}

void SettingsWriter::Refuse(std::string_view key) {
  std::lock_guard<std::mutex> lock(mutex);
  KeyState& state = keys.try_emplace(std::string(key)).first->second;
  state.LastQueued = state.LastDone = nextTicket++;
  state.LastOk = false;
  ++state.Failures;
  ++failures;
}

void SettingsWriter::Work() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    changed.wait(lock, [&] { return stopping || !queue.empty(); });
    if (queue.empty()) return;  // stopping, and nothing is left to write
    const Queued job = std::move(queue.front());
    queue.pop_front();
    busy = true;
    lock.unlock();
    changed.notify_all();  // room in the queue
    Run(job);
    lock.lock();
    busy = false;
    changed.notify_all();
  }
}

void SettingsWriter::Run(const Queued& job) {
  bool ok = false;
  try {
    ok = perform(job.Work);
  } catch (const std::exception& error) {
    Debug::LogError("Settings: saving \"" + job.Work.Key + "\" stopped (" + error.what() +
                    "); the value is kept in memory only");
  }
  std::lock_guard<std::mutex> lock(mutex);
  KeyState& state = keys[job.Work.Key];
  if (job.Ticket >= state.LastDone) {  // an older job never hides a newer outcome
    state.LastDone = job.Ticket;
    state.LastOk = ok;
  }
  if (!ok) {
    ++state.Failures;
    ++failures;
  }
}

void SettingsWriter::Flush() {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [&] { return Idle(); });
}

bool SettingsWriter::WaitFor(std::string_view key) {
  std::unique_lock<std::mutex> lock(mutex);
  const auto found = keys.find(key);
  if (found == keys.end()) return true;
  const KeyState& state = found->second;
  // A coalesced job takes the newer ticket, so the key's newest job always finishes with it.
  changed.wait(lock, [&] { return state.LastDone >= state.LastQueued; });
  return state.LastOk;
}

int SettingsWriter::Failures() const {
  std::lock_guard<std::mutex> lock(mutex);
  return failures;
}

int SettingsWriter::Failures(std::string_view key) const {
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = keys.find(key);
  return found == keys.end() ? 0 : found->second.Failures;
}
