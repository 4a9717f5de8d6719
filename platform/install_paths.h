// Where an installed copy finds its files: <prefix>/share/longshot beside <prefix>/bin (and the
// game's HTTP module in <prefix>/lib/longshot), reached from the running program
// (/proc/self/exe), so an installed game or server runs from any folder.
// A copy run from its build folder has no such folder and uses the source tree's content, whose
// path the build compiled in. Header-only: the game and the server, which share no library, both
// read it; the web build has its content in its own file system and does not.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#ifndef LONGSHOT_MODULES_FROM_BIN
#define LONGSHOT_MODULES_FROM_BIN "../lib/longshot"  // the install's modules folder, from its bin
#endif
#ifndef LONGSHOT_DATA_FROM_BIN
#define LONGSHOT_DATA_FROM_BIN "../share/longshot"  // the install's data folder, from its bin
#endif

namespace InstallPaths {

/// The running program's folder, or empty when it cannot be told.
inline std::filesystem::path ProgramFolder() {
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::filesystem::path{} : program.parent_path();
}

/// The installed data folder of the running program, or empty when it does not run from one.
inline std::filesystem::path InstalledDataFolder() {
  const std::filesystem::path folder = ProgramFolder();
  if (folder.empty()) return {};
  const std::filesystem::path data = (folder / LONGSHOT_DATA_FROM_BIN).lexically_normal();
  std::error_code failed;
  return std::filesystem::is_directory(data / "content", failed) ? data : std::filesystem::path{};
}

/// The content folder: the installed copy's, else `built` (the source tree's, compiled in).
inline std::filesystem::path ContentFolder(const std::filesystem::path& built) {
  const std::filesystem::path installed = InstalledDataFolder();
  return installed.empty() ? built : installed / "content";
}

/// The shared object `name` the program opens at run time (its HTTP module): the installed copy's
/// from its modules folder, else `built` (the build's, whose path the build compiled in).
inline std::filesystem::path ModuleFile(const std::string& name,
                                        const std::filesystem::path& built) {
  const std::filesystem::path folder = ProgramFolder();
  if (folder.empty()) return built;
  const std::filesystem::path installed =
      (folder / LONGSHOT_MODULES_FROM_BIN / name).lexically_normal();
  std::error_code failed;
  return std::filesystem::is_regular_file(installed, failed) ? installed : built;
}

}  // namespace InstallPaths
