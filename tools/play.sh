#!/usr/bin/env bash
# Sets up, builds and plays Longshot. Extra arguments go to the game (see `longshot --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh
exec build/longshot "$@"
