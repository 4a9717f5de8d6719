// Fuzz target: a stored profile document. Whatever is read must save and read back as the same
// profile, with nothing left to correct on the second read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/player_data.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (Debug::SetEcho(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto profile = Code::Game::PlayerData::CreateFromJSON(text);
  if (!profile) return 0;
  const std::string saved = profile->ToJson();
  std::string error;
  std::vector<std::string> changed;
  const auto again = Code::Game::PlayerData::CreateFromJSON(saved, {}, &error, &changed);
  if (!again || again->ToJson() != saved || !changed.empty()) std::abort();
  return 0;
}
