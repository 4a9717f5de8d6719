#!/usr/bin/env bash
# Installs what Longshot needs from Debian 12's packages, only what is missing (safe to run again).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libstb-dev fonts-dejavu-core
  libglfw3-dev libgles-dev libegl-dev libbullet-dev libopenal-dev
  xvfb xauth xdotool python3
  emscripten clang-format
  libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev postgresql
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "setup: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
