// Where an installed copy finds its files: <prefix>/share/longshot beside <prefix>/bin, reached
// from the running program (/proc/self/exe), so an installed game or server runs from any folder.
// A copy run from its build folder has no such folder and uses the source tree's content, whose
// path the build compiled in. Header-only: the game and the server, which share no library, both
// read it; the web build has its content in its own file system and does not.
#pragma once

#include <filesystem>
#include <system_error>

#ifndef LONGSHOT_DATA_FROM_BIN
#define LONGSHOT_DATA_FROM_BIN "../share/longshot"  // the install's data folder, from its bin
#endif

namespace InstallPaths {

/// The installed data folder of the running program, or empty when it does not run from one.
inline std::filesystem::path InstalledDataFolder() {
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed || program.empty()) return {};
  const std::filesystem::path data =
      (program.parent_path() / LONGSHOT_DATA_FROM_BIN).lexically_normal();
  return std::filesystem::is_directory(data / "content", failed) ? data : std::filesystem::path{};
}

/// The content folder: the installed copy's, else `built` (the source tree's, compiled in).
inline std::filesystem::path ContentFolder(const std::filesystem::path& built) {
  const std::filesystem::path installed = InstalledDataFolder();
  return installed.empty() ? built : installed / "content";
}

}  // namespace InstallPaths
