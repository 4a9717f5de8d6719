/*
 * Links the settings' saved callback to a page function; if the page defines no such function,
 * nothing is copied.
 */
#include "platform/web/web_storage.h"

#include <emscripten/emscripten.h>  // EM_JS: the page's copy to IndexedDB

EM_JS(void, StartCopyToBrowser, (), {
  if (Module.copySettingsToBrowser) Module.copySettingsToBrowser();
});

void WebStorage::CopyAfterEverySave(StoredSettings& settings) {
  settings.SetOnSaved([] { CopyToBrowser(); });
}

void WebStorage::CopyToBrowser() { StartCopyToBrowser(); }
