#include "platform/web/web_share_sheet.h"

#include <emscripten/emscripten.h>  // EM_JS: the page's share dialogue and downloads

#include "platform/log.h"

// 1 when the file was handed to the page, 0 when it could not be read.
// clang-format off
EM_JS(int, OfferFileToPage, (const char* path), {
  var name = UTF8ToString(path);
  var bytes;
  try {
    bytes = FS.readFile(name);
  } catch (error) {
    return 0;
  }
  var base = name.split('/').pop();
  var type = base.toLowerCase().endsWith('.png') ? 'image/png' : 'application/octet-stream';
  var blob = new Blob([bytes], {type: type});
  function download() {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = base;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
  }
  var file = null;
  try {
    file = new File([blob], base, {type: type});
  } catch (error) {
  }
  if (file && navigator.canShare && navigator.canShare({files: [file]})) {
    navigator.share({files: [file]}).catch(function(error) {
      // A closed dialogue was the choice of the player; any other failure downloads the file.
      if (!error || error.name !== 'AbortError') download();
    });
  } else {
    download();
  }
  return 1;
});
// clang-format on

void WebShareSheet::Show(const ShareRequest& request) {
  for (const auto& file : request.Files)
    if (!OfferFileToPage(file.c_str()))
      Debug::LogError("Share: " + file.string() + " could not be read; nothing was offered");
}
