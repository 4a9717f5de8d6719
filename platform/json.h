// The engine's JSON service: content files, the state dump and (later) the backend's messages.
// This is the one documented place game code reaches a third-party header: nlohmann/json is
// header-only and identical on every backend (native, headless, web), so wrapping it would buy
// nothing. Ordered: a document keeps its members in the order written, so dumps and saved files
// diff cleanly.
#pragma once

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
