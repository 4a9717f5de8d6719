// The desktop's share sheet: a desktop has no share dialogue, so each file is opened with the
// desktop's default program for it through xdg-open, where that is installed; otherwise the file's
// path is logged so the player can find it. The application owns it in a window run.
#pragma once

#include <sys/types.h>
#include <filesystem>
#include <vector>

#include "platform/share.h"

class DesktopShareSheet : public ShareSheet {
 public:
  /// `opener`: the program that opens a file; empty looks for xdg-open on the PATH.
  explicit DesktopShareSheet(std::filesystem::path opener = {});
  ~DesktopShareSheet() override;
  DesktopShareSheet(const DesktopShareSheet&) = delete;
  DesktopShareSheet& operator=(const DesktopShareSheet&) = delete;

  void Show(const ShareRequest& request) override;
  /// The program files are opened with; empty when there is none.
  const std::filesystem::path& Opener() const { return opener; }

 private:
  /// Collects the openers that have ended, without waiting for any.
  void Reap();
  std::filesystem::path opener;
  std::vector<pid_t> running;
};
