#!/usr/bin/env bash
# Kills the headless game N times at random moments while it saves (SIGKILL, parallel workers),
# and checks after every kill that each worker's stored profile still parses, is the same player
# (not replaced by a new profile) and holds at least the coins it held before. Each worker plays
# shots whose rewards are collected and saved, with the settings popup closed (a save) many times
# between them. Needs python3. Usage: tools/crash_test.sh N [WORKERS]   (needs build/longshot: tools/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:?usage: tools/crash_test.sh N [WORKERS]}"
workers="${2:-$(nproc)}"
binary="${LONGSHOT_BINARY:-$PWD/build/longshot}"
[ -x "$binary" ] || { echo "crash test: $binary is missing; run tools/build.sh"; exit 1; }
work="$(mktemp -d)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait; rm -rf "$work"' EXIT

# A shot every 30 s of game time, its reward collected (a save), then the settings popup opened
# and closed 60 times (a save at each close): saves most of the time, as fast as the disk allows.
script="$work/script.txt"
python3 - "$script" <<'PY'
import sys
lines = []
for cycle in range(40):
    start = cycle * 30
    lines += [(start + 1, "click perfectTapBtn"), (start + 22, "click retry")]
    for k in range(60):
        at = start + 22.5 + k * 0.1
        lines += [(at, "click Settings"), (at + 0.05, "click Close")]
with open(sys.argv[1], "w") as out:
    for at, command in sorted(lines, key=lambda line: line[0]):
        out.write(f"at {at:.2f} {command}\n")
PY

check() {  # check DIR NAME MIN_COINS -> prints the coins stored, or fails
  python3 - "$1" "$2" "$3" <<'PY'
import json, sys, pathlib
folder, name, least = pathlib.Path(sys.argv[1]), sys.argv[2], int(sys.argv[3])
text = (folder / "_playerData.value").read_text(encoding="utf-8")
profile = json.loads(text)
coins = profile["Inventory"]["SoftCurrency"]
if profile["Name"] != name: sys.exit(f"profile replaced: name {profile['Name']!r}")
if profile["Statistics"]["PowerLevel"] != 2: sys.exit("profile replaced: power level changed")
if coins < least: sys.exit(f"coins lost: {coins} < {least}")
print(coins)
PY
}

worker() {  # worker INDEX COUNT
  local index="$1" count="$2" dir="$work/worker-$1" name="Crash $1" coins=1000 pid=""
  trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; exit 1' TERM INT
  mkdir -p "$dir"
  printf '{"Name": "%s", "Coach": {"name": "Orrin"}, "Statistics": {"PowerLevel": 2}, "Inventory": {"SoftCurrency": 1000}}' \
    "$name" > "$dir/_playerData.value"
  for _ in $(seq 1 "$count"); do
    "$binary" --headless --data-dir "$dir" --script "$script" --seed "$RANDOM" >/dev/null 2>&1 &
    pid=$!
    # 0 to 2 s: start-up, the first shot, its collection and the settings saves.
    sleep "$((RANDOM % 2)).$(printf '%03d' $((RANDOM % 1000)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! coins=$(check "$dir" "$name" "$coins"); then
      echo "crash test: worker $index: $coins"
      cp -r "$dir" "$PWD/crash-test-failure-$index"
      return 1
    fi
  done
  echo "$coins" > "$dir/coins"
}

per_worker=$(( (kills + workers - 1) / workers ))
for index in $(seq 1 "$workers"); do
  worker "$index" "$per_worker" & pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
pids=()
[ "$failed" -eq 0 ] || { echo "crash test: FAILED (the folder is kept as crash-test-failure-*)"; exit 1; }
total=0
for index in $(seq 1 "$workers"); do total=$((total + $(cat "$work/worker-$index/coins") - 1000)); done
echo "crash test: $((per_worker * workers)) kills in $workers workers; every profile parsed, stayed the same player and kept its coins ($total coins earned in all)"
