/*
 * Turns part of the screen into a PNG and hands it to the share sheet. Two routines do this the
 * same way: wait for the end of the frame, work out a pixel rectangle, fill a Picture through
 * Read, then pass it to SharePicture. They differ in the rectangle they take and the folder they
 * write to. A missing rectangle or a failed read ends the routine before a file is written.
 */
#include "screens/share_button.h"

#include <cmath>
#include <string>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/share.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace {
/// The screen rectangle's text form for the log: "(x:10.00, y:20.00, width:300.00, height:400.00)".
std::string Describe(const UIRect& r) {
  char text[160];
  std::snprintf(text, sizeof text, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.X, r.Y, r.Width,
                r.Height);
  return text;
}
}  // namespace

void ShareButton::Start() {
  if (!rectT) Debug::LogWarning("ShareButton on " + Name() + " has no rectangle to capture");
  Measure();
}

void ShareButton::Measure() {
  if (!rectT) return;
  // World corners are screen pixels: the interface is drawn as a screen overlay.
  Vector3 corners[4];
  rectT->GetWorldCorners(corners);
  // Both edges are cut to whole pixels before the subtraction, matching the cut origin that
  // takeScreenShot passes to Read: edges at 10.6 and 310.4 give 310 - 10 = 300, where cutting the
  // difference 299.8 would give 299.
  width = static_cast<int>(corners[2].x) - static_cast<int>(corners[0].x);
  height = static_cast<int>(corners[1].y) - static_cast<int>(corners[0].y);
}

void ShareButton::Capture() { StartRoutine(takeScreenShot()); }

void ShareButton::ClickShare() { StartRoutine(TakeScreenshotAndShare()); }

bool ShareButton::Read(int x, int y, int w, int h, Picture& picture) {
  Renderer* renderer = scene().TryService<Renderer>();
  if (!renderer) {
    Debug::LogError("Sharing: this run draws nothing, so there is no picture to share");
    return false;
  }
  return ScreenCapture::Read(*renderer, x, y, w, h, picture);
}

Routine ShareButton::takeScreenShot() {
  co_await EndOfFrame{};
  if (!rectT) co_return;
  // Size and origin must describe the same layout, so the size is taken again after the wait
  // rather than reused from Start.
  Measure();
  Vector3 corners[4];
  rectT->GetWorldCorners(corners);
  Picture picture;
  if (!Read(static_cast<int>(corners[0].x), static_cast<int>(corners[0].y), width, height, picture))
    co_return;
  const Device* device = scene().TryService<Device>();
  SharePicture(scene(), picture, device ? device->TemporaryCachePath() : "");
}

Routine ShareButton::TakeScreenshotAndShare() {
  co_await EndOfFrame{};
  const RectTransform* rect = img ? img->GetComponent<RectTransform>() : nullptr;
  if (!rect) co_return;
  // The image's box on the screen (its local position would only be right at the screen's corner).
  const UIRect box = rect->ScreenRect();
  Debug::Log("rect is : " + Describe(box));
  Picture picture;
  if (!Read(static_cast<int>(box.X), static_cast<int>(box.Y), static_cast<int>(box.Width),
            static_cast<int>(box.Height), picture))
    co_return;
  const Device* device = scene().TryService<Device>();
  SharePicture(scene(), picture, device ? device->PersistentDataPath() : "");
}

bool ShareButton::SharePicture(Scene& scene, const Picture& picture,
                               const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / FileName;
  std::string error;
  // A run without a Device arrives here with an empty folder. That is tested first, so WritePng is
  // not called and error stays empty, which selects the message below.
  if (folder.empty() || !WritePng(picture, path, &error)) {
    Debug::LogError("Sharing the player card: the picture cannot be saved (" +
                    (error.empty() ? std::string("no folder to save it in") : error) +
                    "); nothing was shared");
    return false;
  }
  ShareSheet* sheet = scene.TryService<ShareSheet>();
  if (!sheet) {
    Debug::LogWarning("Sharing the player card: no share sheet; the picture is at " +
                      path.string());
    // The result reports the saved file, not the sharing, so a missing sheet still counts as
    // success.
    return true;
  }
  ShareRequest request;
  request.AddFile(path);
  sheet->Show(request);
  return true;
}
