#!/usr/bin/env bash
# Compiles the engine and game sources with Debian's em++ (objects only), so the C++ subset that
# the web toolchain accepts holds. Backends that only exist natively (GLFW window, desktop GL,
# Bullet, OpenAL device) are left out; everything else must compile.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v em++ >/dev/null || { echo "web check: em++ not installed"; exit 1; }
export NODE_PATH=/usr/share/nodejs
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# nlohmann-json is header-only: expose just its folder, not the host's /usr/include.
mkdir -p "$out/include" && ln -s /usr/include/nlohmann "$out/include/nlohmann"
sources=$(ls platform/*.cpp platform/headless/*.cpp core/*.cpp kick/*.cpp screens/*.cpp customisation/*.cpp \
  content/*.cpp app/*.cpp 2>/dev/null)
failed=0
count=0
for source in $sources; do
  count=$((count + 1))
  if ! em++ -std=c++20 -Wall -Wextra -I. -isystem "$out/include" -DLONGSHOT_CONTENT_DIR='"content"' \
      -c "$source" -o "$out/$(echo "$source" | tr / _).o" 2>"$out/log"; then
    echo "web check: $source does not compile with em++:"; cat "$out/log"; failed=1
  fi
done
[ $failed -eq 0 ] && echo "web check: $count sources compile with em++"
exit $failed
