// The debug log: three levels (normal, warning, error), written to standard error.
// Tests capture it with a LogCapture, which takes every line while it lives (captures nest).
// Used from every step of the frame; lines may come from any thread (the world can be built on
// a worker while the window opens). Captures are made and read on one thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class ELogLevel { NORMAL, WARNING, ERROR };

struct LogLine {
  ELogLevel level;
  std::string text;
};

namespace Debug {
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void Write(ELogLevel level, std::string_view text);
/// Stops echoing lines to standard error (captures still receive them); for noisy tests.
void SetEcho(bool echo);
}  // namespace Debug

/// Records every log line written while it exists. Not copyable; destroy in reverse order of
/// creation.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines; }
  /// True when a line of `level` equals `text` exactly.
  bool Contains(std::string_view text, ELogLevel level = ELogLevel::NORMAL) const;
  /// True when some line contains `fragment` anywhere, at any level.
  bool ContainsFragment(std::string_view fragment) const;
  int Count(std::string_view text) const;
  void Clear() { lines.clear(); }

 private:
  friend void Debug::Write(ELogLevel, std::string_view);
  std::vector<LogLine> lines;
  LogCapture* previous = nullptr;
};
