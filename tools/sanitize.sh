#!/usr/bin/env bash
# Builds the game, the unit tests and the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/, then runs the whole unit suite there once (every
# finding fails it; the display tests under a virtual display). Options: --build-only.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${LONGSHOT_JOBS:-$(nproc)}"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLONGSHOT_SANITIZE=ON \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-asan -j "$jobs"
[ "${1:-}" = "--build-only" ] && exit 0
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
# PostgreSQL and the browser are tested in the normal build only.
tools/run_ctest.sh build-asan --output-on-failure -j "$jobs" -LE "display|postgres|web"
# The display tests draw through the system's GL driver, which is unloaded before the leak check
# and leaves allocations no suppression can name: they run without it.
export LONGSHOT_DISPLAY_TESTS=1
ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}" \
  xvfb-run -a -s "-screen 0 1080x1920x24" tools/run_ctest.sh build-asan --output-on-failure -j "$jobs" -L display
