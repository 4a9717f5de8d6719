/*
 * Sends each line to every live LogCapture and, unless echo is off, to standard error. Captures
 * link themselves into a stack on construction and unlink on destruction; the same mutex guards
 * that stack and the writing of lines.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace {
// The innermost live capture; captures form a stack through their `previous` links.
LogCapture* activeCapture = nullptr;
bool echo = true;
// Keeps lines whole and the captures consistent when two threads write.
std::mutex writing;

const char* Prefix(ELogLevel level) {
  switch (level) {
    case ELogLevel::WARNING:
      return "[warning] ";
    case ELogLevel::ERROR:
      return "[error] ";
    case ELogLevel::NORMAL:
      break;
  }
  return "";
}
}  // namespace

namespace Debug {
void Write(ELogLevel level, std::string_view text) {
  const std::lock_guard lock(writing);
  // Walks the whole stack, so an outer capture also receives what is written while an inner one
  // lives.
  for (LogCapture* capture = activeCapture; capture; capture = capture->previous)
    capture->lines.push_back({level, std::string(text)});
  // The length is passed explicitly because a string_view need not end in a null character.
  if (echo)
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}
void Log(std::string_view text) { Write(ELogLevel::NORMAL, text); }
void LogWarning(std::string_view text) { Write(ELogLevel::WARNING, text); }
void LogError(std::string_view text) { Write(ELogLevel::ERROR, text); }
void SetEcho(bool on) { echo = on; }
}  // namespace Debug

LogCapture::LogCapture() {
  const std::lock_guard lock(writing);
  previous = activeCapture;
  activeCapture = this;
}
LogCapture::~LogCapture() {
  const std::lock_guard lock(writing);
  // Puts back the capture that was active before, which is right only when the innermost one is
  // destroyed first.
  activeCapture = previous;
}

bool LogCapture::Contains(std::string_view text, ELogLevel level) const {
  for (const LogLine& line : lines)
    if (line.level == level && line.text == text) return true;
  return false;
}

bool LogCapture::ContainsFragment(std::string_view fragment) const {
  for (const LogLine& line : lines)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(std::string_view text) const {
  int count = 0;
  // Counts exact matches at any level, unlike Contains, which also compares the level.
  for (const LogLine& line : lines) count += line.text == text;
  return count;
}
