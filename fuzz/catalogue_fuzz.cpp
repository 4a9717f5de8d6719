// Fuzz target: the loader of the item catalogue (content/catalogue.json). Bad data is reported and
// skipped, never a crash.
#include <cstdint>
#include <string>

#include "content/catalogue_loader.h"
#include "content/content_file.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (Debug::SetEcho(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto file = ContentFile::FromText("catalogue.json", text)) ParseCatalogue(*file);
  return 0;
}
