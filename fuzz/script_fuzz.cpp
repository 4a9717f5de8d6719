// Fuzz target: the scripted-input parser. A script it accepts runs in time order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Script script;
  std::string error;
  if (!ParseScript(text, script, error, "fuzz")) {
    if (error.empty() || !script.Events.empty()) std::abort();
    return 0;
  }
  for (std::size_t i = 1; i < script.Events.size(); ++i)
    if (script.Events[i - 1].Time > script.Events[i].Time) std::abort();
  return 0;
}
