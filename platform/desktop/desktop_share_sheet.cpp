/*
 * Opens each shared file in an external program, run as a child process that is not waited for.
 * The constructor settles on that program once; Show starts one child per file and records its
 * process id, and Reap, called at the start of Show and on destruction, collects those that have
 * ended. Without a program, or when a start fails, the file's path is logged instead.
 */
#include "platform/desktop/desktop_share_sheet.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/log.h"

extern char** environ;

namespace {
/// The first executable `name` in a folder of $PATH; empty if none.
std::filesystem::path FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string_view folders(path);
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    // The last folder has no colon after it, so the rest becomes empty and ends the loop:
    // "/usr/bin:/bin" gives "/usr/bin", then "/bin".
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}
}  // namespace

DesktopShareSheet::DesktopShareSheet(std::filesystem::path program)
    : opener(program.empty() ? FindOnPath("xdg-open") : std::move(program)) {}

DesktopShareSheet::~DesktopShareSheet() { Reap(); }

void DesktopShareSheet::Reap() {
  // waitpid gives 0 while the child still runs; its pid (collected) or -1 (nothing to wait for)
  // drops the entry.
  std::erase_if(running, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

void DesktopShareSheet::Show(const ShareRequest& request) {
  Reap();
  for (const std::filesystem::path& file : request.Files) {
    if (opener.empty()) {
      Debug::Log("Share: the picture is saved at " + file.string() +
                 " (no xdg-open here to open it)");
      continue;
    }
    // The file goes to the program as one argument, never through a shell; an absolute path
    // cannot be taken for an option.
    const std::string target = std::filesystem::absolute(file).string();
    std::string program = opener.string();
    char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so the message uses that and not errno.
    if (const int error = ::posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, environ)) {
      Debug::LogError("Share: cannot start " + opener.string() + " (" + std::strerror(error) +
                      "); the picture is at " + target);
      continue;
    }
    running.push_back(pid);
    Debug::Log("Share: opening " + target);
  }
}
