// The browser's share sheet: each file is offered through the page's share dialogue (the Web Share
// API with files, as phone browsers have it); where the browser has none, or cannot share such a
// file, the file is downloaded instead. The web application owns one and gives it to the world.
#pragma once

#include "platform/share.h"

class WebShareSheet : public ShareSheet {
 public:
  void Show(const ShareRequest& request) override;
};
