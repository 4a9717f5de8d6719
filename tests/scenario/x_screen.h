// The test's own connection to an X display, for reading what the screen shows: one row or one
// column of pixels at a time. Kept apart so Xlib's macros never meet the test framework's names.
#pragma once

#include <string>
#include <vector>

class XScreen {
 public:
  /// Connects to `display` (":N"); Ready() is false when it cannot.
  explicit XScreen(const std::string& display);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool Ready() const { return connection != nullptr; }
  /// `length` pixels as 0xRRGGBB from (x, y) rightwards (row) or downwards (column); empty when
  /// the screen cannot be read there.
  std::vector<unsigned long> Row(int x, int y, int length) const;
  std::vector<unsigned long> Column(int x, int y, int length) const;

 private:
  std::vector<unsigned long> Read(int x, int y, int width, int height) const;
  void* connection = nullptr;
};
