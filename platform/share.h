// The share sheet: offers files to the user to send on (messages, mail, a social app). The game
// makes a request, adds one file by path and shows it; nothing is learned about what the user did.
// The application picks the backend (desktop: the desktop's default program; headless: a record for
// tests; web: the browser's share dialogue) and registers it on the scene; game code reaches it
// through scene.TryService<ShareSheet>() from any frame step. Main thread only.
#pragma once

#include <filesystem>
#include <vector>

class Scene;

/// What to offer: files by path (no MIME type; the receiver looks at the file).
struct ShareRequest {
  std::vector<std::filesystem::path> Files;
  void AddFile(std::filesystem::path path) { Files.push_back(std::move(path)); }
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  static constexpr const char* MissingServiceHint =
      "register the application's share sheet on the scene (app/game_world.cpp does)";
  /// Shows the sheet with the request's files. Returns at once; the outcome is not observed.
  virtual void Show(const ShareRequest& request) = 0;
};
