// ShareButton: shares a picture of the player card. At the end of the frame (after everything is
// drawn) it reads the screen pixels under the card's rectangle into a 24-bit RGB picture, writes it
// as the PNG file "Shared img.png" (replacing an earlier one atomically) and offers the file
// through the share sheet. The player-card menu's share button starts it; a file that cannot be
// written stops it with a logged error, and nothing is shared.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/capture.h"
#include "platform/component.h"
#include "platform/routine.h"

class Image;
class RectTransform;

class ShareButton : public Behaviour {
 public:
  static constexpr std::string_view FileName = "Shared img.png";

  // --- scene data ---
  RectTransform* rectT = nullptr;  // what Capture shares: the card
  Image* img = nullptr;            // what ClickShare shares

  /// Starts `takeScreenShot`: the card, into the temporary cache folder.
  void Capture();
  /// Starts `TakeScreenshotAndShare`: `img`'s rectangle, into the data folder.
  void ClickShare();
  Routine takeScreenShot();
  Routine TakeScreenshotAndShare();

  /// Writes `picture` as FileName in `folder` and offers it through the scene's share sheet.
  /// False, with the reason logged, when the file cannot be written: then nothing is shared.
  static bool SharePicture(Scene& scene, const Picture& picture,
                           const std::filesystem::path& folder);

  /// The capture size (pixels): measured when the behaviour first became active, and again at
  /// every capture, so a card drawn at another size since (scaled, or the window resized) is
  /// captured whole.
  int Width() const { return width; }
  int Height() const { return height; }

 protected:
  void Start() override;

 private:
  void Measure();
  /// Reads the screen rectangle (pixels, origin bottom left) into `picture`; false when logged.
  bool Read(int x, int y, int w, int h, Picture& picture);
  int width = 0;
  int height = 0;
};
