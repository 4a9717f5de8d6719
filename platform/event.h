// An event without arguments: listeners are called in the order they were added. Used for screen
// events and button clicks. Adding or removing a listener while the event is raised is safe: the
// raise works on a copy.
#pragma once

#include <functional>
#include <utility>
#include <vector>

class Event {
 public:
  using Listener = std::function<void()>;

  /// Returns an id for RemoveListener.
  int AddListener(Listener listener) {
    listeners.emplace_back(++lastId, std::move(listener));
    return lastId;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { listeners.clear(); }
  std::size_t ListenerCount() const { return listeners.size(); }

  void Invoke() const {
    const auto copy = listeners;
    for (const auto& [id, listener] : copy) listener();
  }

 private:
  std::vector<std::pair<int, Listener>> listeners;
  int lastId = 0;
};
