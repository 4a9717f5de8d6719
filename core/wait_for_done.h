// WaitForDone: a routine wait that ends when a predicate holds or a time-out runs out, whichever
// comes first. Polled once per frame by the scheduler; the caller checks its condition again
// afterwards to learn which of the two ended it.
#pragma once

#include <functional>
#include <utility>

class WaitForDone {
 public:
  WaitForDone(float timeout, std::function<bool()> predicate)
      : _predicate(std::move(predicate)), _timeout(timeout) {}

  /// True when the wait is over: the frame time is taken off first, then the predicate is asked.
  bool WaitForDoneProcess(float frameDelta) {
    _timeout -= frameDelta;
    if (_timeout <= 0) return true;
    return _predicate && _predicate();
  }
  bool IsOver(float frameDelta) { return WaitForDoneProcess(frameDelta); }

 private:
  std::function<bool()> _predicate;
  float _timeout;  // seconds left
};
