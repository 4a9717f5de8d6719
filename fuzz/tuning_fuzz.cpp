// Fuzz target: the loader of the shot's tuning (content/tuning.json). Bad data is reported and
// skipped, never a crash.
#include <cstdint>
#include <string>

#include "content/content_file.h"
#include "content/tuning.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (Debug::SetEcho(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto file = ContentFile::FromText("tuning.json", text)) ParseShotTuning(*file);
  return 0;
}
