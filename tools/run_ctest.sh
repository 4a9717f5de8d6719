#!/usr/bin/env bash
# Runs ctest on a build folder and fails if any test was skipped: the test command gives every test
# what it needs (a virtual display, a PostgreSQL cluster, the web build), so a skip there means a
# test did not run. Usage: tools/run_ctest.sh BUILD_DIR [CTEST ARGS...]
set -euo pipefail
build=$1
shift
log=$(mktemp "${TMPDIR:-/tmp}/longshot-ctest.XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
ctest --test-dir "$build" "$@" | tee "$log" || status=$?
if grep -q "(Skipped)$" "$log"; then
  echo "run_ctest: these tests were skipped, and none should be here:"
  grep "(Skipped)$" "$log"
  exit 1
fi
exit "$status"
