#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build (tools/sanitize.sh --build-only makes it) for
# SECONDS each (default 20), as many at once as there are cores, from the seed corpora in
# fuzz/corpus/<target>/ (the content loaders also from their file in content/) with the
# dictionaries in fuzz/. Fails on any finding; the input that caused it is kept in
# build-asan/fuzz-findings/ and belongs in the unit tests as a fixture once mended.
# Usage: tools/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
findings="$PWD/build-asan/fuzz-findings"
mkdir -p "$findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {
  local target="$1" seconds="$2" findings="$3"
  local name="${target%_fuzz}"
  local work="build-asan/fuzz-run/$name"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/seeds"
  [ -f "content/$name.json" ] && cp "content/$name.json" "$work/seeds/"
  local dict="fuzz/json.dict"
  [ "$name" = "script" ] && dict="fuzz/script.dict"
  if "build-asan/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$dict" -artifact_prefix="$findings/$name-" -print_final_stats=1 \
    "$work/corpus" "fuzz/corpus/$name" "$work/seeds" >"$work/log.txt" 2>&1; then
    echo "fuzz: $name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz: $name: FINDING (see $work/log.txt and $findings/)"
    grep -E "ERROR|runtime error|SUMMARY" "$work/log.txt" | head -5
    return 1
  fi
}
export -f run_one

for target in "${targets[@]}"; do
  [ -x "build-asan/$target" ] || { echo "fuzz: build-asan/$target is missing; run tools/sanitize.sh --build-only"; exit 1; }
done
printf '%s\n' "${targets[@]}" |
  xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$findings"
