// The headless share sheet: there is no user to offer anything to, so each request is logged and
// kept, in order, for tests and scripted runs to look at. Owned by the game world when the
// application gives no other sheet.
#pragma once

#include <vector>

#include "platform/share.h"

class RecordingShareSheet : public ShareSheet {
 public:
  void Show(const ShareRequest& request) override;
  const std::vector<ShareRequest>& Requests() const { return requests; }

 private:
  std::vector<ShareRequest> requests;
};
