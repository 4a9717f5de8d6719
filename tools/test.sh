#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and scenario tests through ctest (screenshot tests
# under a virtual display, the game server's storage tests on SQLite and a throwaway PostgreSQL
# cluster), the WebAssembly build and its tests in Chromium, the unit suite again under ASan and
# UBSan (a clang build), each fuzz target for 20 s, and 60 kills of the game during saves.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/format_check.sh
tools/layers_check.sh
tools/build.sh
export LONGSHOT_DISPLAY_TESTS=1
# The server's storage tests also run on PostgreSQL: a throwaway cluster lives for the ctest run.
tools/with_postgres.sh xvfb-run -a -s "-screen 0 1080x1920x24" ctest --test-dir build --output-on-failure -j "$(nproc)"
tools/web_build.sh
(cd tests/web && node --test --test-concurrency=1)
tools/sanitize.sh
tools/fuzz.sh 20
tools/crash_test.sh 60 "$(nproc)"
