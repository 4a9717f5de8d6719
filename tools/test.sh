#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and scenario tests through ctest (screenshot tests
# under a virtual display, the game server's storage tests on SQLite and a throwaway PostgreSQL
# cluster), the WebAssembly build and its tests in Chromium, the unit suite again under ASan and
# UBSan (a clang build), each fuzz target for 20 s, and 60 kills of the game during saves. A test
# that was skipped fails the run; under CI (CI=true, .ci/run) a test lacking its display, browser
# or database fails by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/format_check.sh
tools/layers_check.sh
tools/build.sh
export LONGSHOT_DISPLAY_TESTS=1
# The server's storage tests also run on PostgreSQL: a throwaway cluster lives for the ctest run.
# A skipped test fails the run (tools/run_ctest.sh): here every test has what it needs.
tools/with_postgres.sh xvfb-run -a -s "-screen 0 1080x1920x24" \
  tools/run_ctest.sh build -LE web --output-on-failure -j "$(nproc)"
tools/web_build.sh
# The browser tests (label web), one file at a time.
tools/run_ctest.sh build -L web --output-on-failure
tools/sanitize.sh
tools/fuzz.sh 20
tools/crash_test.sh 60 "$(nproc)"
