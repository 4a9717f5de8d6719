/*
 * Starts from the struct's defaults and overwrites them entry by entry from a JSON file, so each
 * early return still hands back a complete set of settings. The top-level entries are read before
 * the testNetwork section, so a missing or malformed section does not undo them.
 */
#include "app/ad_settings.h"

#include <optional>

#include "content/content_file.h"

AdContent LoadAdContent(const std::filesystem::path& path) {
  AdContent ads;
  const std::optional<ContentFile> file = ContentFile::Load(path);
  if (!file) return ads;
  const Json& document = file->Document();
  if (!document.is_object()) {
    file->Report("ads", "", "must be an object");
    return ads;
  }
  ads.GameId = file->String(document, "ads", "gameId", ads.GameId, "");
  ads.TestMode = file->Bool(document, "ads", "testMode", ads.TestMode, "");
  const auto section = document.find("testNetwork");
  if (section == document.end()) return ads;
  if (!section->is_object()) {
    file->Report("ads", "testNetwork", "must be an object");
    return ads;
  }
  LocalAdSettings& network = ads.TestNetwork;
  const std::string mode =
      file->String(*section, "testNetwork", "mode", ToString(network.Mode), "");
  // An unknown word, slow for example, is reported and leaves the default mode in place; the
  // entries after it are still read.
  if (const auto parsed = ParseTestAdMode(mode))
    network.Mode = *parsed;
  else
    file->Report("testNetwork", "mode", "must be normal, fail, no-fill or at-once");
  network.LoadDelay = file->Float(*section, "testNetwork", "loadDelay", network.LoadDelay, "");
  network.AdvertSeconds =
      file->Float(*section, "testNetwork", "advertSeconds", network.AdvertSeconds, "");
  return ads;
}
