#!/usr/bin/env bash
# Fails when a tracked C++ file does not match the house layout (.clang-format at the root).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format check: clang-format not installed"; exit 1; }
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | grep -v '^./build')
bad=$(echo "$files" | xargs clang-format --dry-run 2>&1 | grep -o '^[^:]*:[0-9]*:[0-9]*: warning' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  echo "format check: these files do not match .clang-format (run clang-format -i on them):"
  echo "$bad"
  exit 1
fi
echo "format check: $(echo "$files" | wc -w) files match .clang-format"
# A merge left half-resolved must not land either.
markers=$(git grep -nE '^(<<<<<<< |>>>>>>> |=======$)' -- . ':!*.png' 2>/dev/null || true)
if [ -n "$markers" ]; then
  echo "format check: unresolved merge markers:"
  echo "$markers"
  exit 1
fi
