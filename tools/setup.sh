#!/usr/bin/env bash
# Installs what Longshot needs from Debian 12's packages, only what is missing (safe to run again).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libstb-dev fonts-dejavu-core
  libglfw3-dev libgles-dev libegl-dev libgl1-mesa-dri libbullet-dev libopenal-dev
  xvfb xauth xdotool python3
  emscripten clang-format
  libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev postgresql libboost1.81-dev nginx openssl
  chromium python3-fonttools nodejs npm node-terser dpkg-dev optipng appstream desktop-file-utils
  # python3-fonttools takes either of these or SciPy, whose Pythran needs Boost 1.74's headers,
  # which cannot live beside the server's 1.81.
  python3-munkres python3-defcon
)

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
updated=0
apt_update() {
  [ "$updated" -eq 1 ] && return
  "${sudo_cmd[@]}" apt-get update -qq
  updated=1
}

missing=()
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for package in "${packages[@]}"; do
  # Node may come from another packaging that bundles npm; either one serves.
  [ "$package" = npm ] && command -v npm >/dev/null && continue
  [ "$package" = nodejs ] && command -v node >/dev/null && continue
  installed "$package" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The web build compiles Bullet from Debian's own source package, kept outside the tree.
cache=${LONGSHOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/longshot}
if [ ! -f "$cache/bullet/src/src/btBulletDynamicsAll.cpp" ]; then
  if ! grep -rqs "^Types:.*deb-src\|^deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "setup: adding Debian's source packages (deb-src bookworm) to apt"
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" \
      "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/longshot-src.sources >/dev/null
    updated=0
  fi
  apt_update
  mkdir -p "$cache/bullet"
  (cd "$cache/bullet" && apt-get source --download-only -qq bullet 2>&1 | grep -v "^W: Download is performed unsandboxed" || true)
  dsc=$(ls "$cache"/bullet/bullet_3.24*.dsc 2>/dev/null | head -1)
  [ -n "$dsc" ] || { echo "setup: Bullet's source package could not be fetched"; exit 1; }
  rm -rf "$cache/bullet/src"
  dpkg-source --no-check -x "$dsc" "$cache/bullet/src" >/dev/null
fi

# The browser tests' driver, pinned by tests/web/package-lock.json.
if [ ! -d tests/web/node_modules/playwright-core ] ||
   [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  echo "setup: installing the browser tests' npm packages"
  (cd tests/web && npm ci --no-audit --no-fund --silent)
fi
