#!/usr/bin/env bash
# Compiles the engine and game sources with Debian's em++ (objects only), so the C++ subset that
# the web toolchain accepts holds. Backends that only exist natively (GLFW window, desktop GL,
# Bullet, OpenAL device, stb) are left out; everything else must compile, warnings included.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v em++ >/dev/null || { echo "web check: em++ not installed"; exit 1; }
export NODE_PATH=/usr/share/nodejs
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# nlohmann-json is header-only: expose just its folder, not the host's /usr/include.
mkdir -p "$out/include" && ln -s /usr/include/nlohmann "$out/include/nlohmann"
export out
compile() {
  local source=$1 object log
  object="$out/$(echo "$source" | tr / _).o"
  log="$object.log"
  # clang 14 warns that the experimental coroutine header it needs will go in LLVM 15; it is the
  # only one Debian's emscripten has (platform/coroutine.h switches when it changes).
  if ! em++ -std=c++20 -Wall -Wextra -Wno-deprecated-experimental-coroutine -I. -isystem "$out/include" -DLONGSHOT_CONTENT_DIR='"content"' \
      -c "$source" -o "$object" 2>"$log" || grep -q "warning:" "$log"; then
    echo "web check: $source does not compile cleanly with em++:"; cat "$log"; return 1
  fi
}
export -f compile
sources=$(ls platform/*.cpp platform/ui/*.cpp platform/headless/*.cpp platform/local/*.cpp core/*.cpp kick/*.cpp screens/*.cpp customisation/*.cpp \
  content/*.cpp app/command_line.cpp 2>/dev/null)
count=$(echo "$sources" | wc -w)
if echo "$sources" | xargs -n 1 -P "$(nproc)" bash -c 'compile "$0"'; then
  echo "web check: $count sources compile with em++"
else
  exit 1
fi
