// Stored settings in the browser: the settings folder is emscripten's IndexedDB file system,
// mounted and read back by the page before the game starts (platform/web/page.js). Every save
// starts a copy of the folder to IndexedDB at once, so a reload or a closed tab keeps what was
// saved; the page copies once more when it is hidden. The web application attaches its store.
#pragma once

#include "platform/settings.h"

namespace WebStorage {
/// The folder the page mounts IndexedDB at.
inline constexpr const char* DataFolder = "/data";
/// Copies `settings`' folder to IndexedDB after each of its saves.
void CopyAfterEverySave(StoredSettings& settings);
/// Starts a copy now (one at a time; a copy asked for during one follows it).
void CopyToBrowser();
}  // namespace WebStorage
