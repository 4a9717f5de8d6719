#!/usr/bin/env bash
# Runs one browser test file for ctest (the `web` label): tools/web_test.sh tests/web/NAME.test.mjs.
# Without the web build, Chromium or the test driver it is skipped (exit 77), and fails under CI
# (CI=true), where every test must run; a test the file itself skips counts the same way.
set -uo pipefail
cd "$(dirname "$0")/.."
file=$1
lacking() {
  if [ "${CI:-}" = true ] || [ "${CI:-}" = 1 ]; then
    echo "web test: under CI, $file needs $1"
    exit 1
  fi
  echo "web test: skipped, $file needs $1"
  exit 77
}
[ -f build-web/longshot.js ] || lacking "the web build (tools/web_build.sh)"
[ -x "${CHROMIUM:-/usr/bin/chromium}" ] || lacking "Chromium (tools/setup.sh installs it)"
[ -d tests/web/node_modules/playwright-core ] || lacking "playwright-core (tools/setup.sh installs it)"
output=$(cd tests/web && node --test --test-reporter=tap "${file#tests/web/}" 2>&1)
status=$?
echo "$output"
[ "$status" -eq 0 ] || exit "$status"
skipped=$(echo "$output" | sed -n 's/^# skipped \([0-9]*\)$/\1/p' | tail -1)
[ "${skipped:-0}" -eq 0 ] || lacking "what made $skipped of its tests skip (above)"
