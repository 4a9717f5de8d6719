#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and scenario tests through ctest (screenshot tests
# under a virtual display), then the WebAssembly build and its tests in Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/format_check.sh
tools/build.sh
export LONGSHOT_DISPLAY_TESTS=1
xvfb-run -a -s "-screen 0 1080x1920x24" ctest --test-dir build --output-on-failure -j "$(nproc)"
tools/web_build.sh
(cd tests/web && node --test --test-concurrency=1)
