/*
 * Logs one line per file, then keeps the request even if it has none.
 */
#include "platform/headless/recording_share_sheet.h"

#include "platform/log.h"

void RecordingShareSheet::Show(const ShareRequest& request) {
  for (const auto& file : request.Files) Debug::Log("Share: offering " + file.string());
  requests.push_back(request);
}
