// Fuzz target: the loader of the tap bar's zones and tap models (content/tap_models.json). Bad data
// is reported and skipped, never a crash.
#include <cstdint>
#include <string>

#include "content/content_file.h"
#include "content/tap_models_loader.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (Debug::SetEcho(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto file = ContentFile::FromText("tap_models.json", text)) ParseTapContent(*file);
  return 0;
}
