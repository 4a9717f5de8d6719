#!/usr/bin/env bash
# The layering check: every #include in the engine, the game, the application and the server must be
# allowed by the table below; any other fails with the file, the line and the rule it breaks. The
# folders depend one way, downward:
#
#   app/                      main(): the command line, the backends, the world, the frame loop
#   content/                  the scene assembly: builds every object and hands it to the controller
#   game/                     the game controller: the one hub that knows the shot and the screens
#   kick/ screens/ customisation/   the game by subsystem; side by side, never including each other
#   core/                     the model: profile, catalogue, currencies, saving, backend sync, bases
#   platform/ platform/ui/    the engine: one header per service
#   platform/<backend>/       the engine's implementations (gl/, glfw/, bullet/, headless/, ...)
#
# tests/, bench/ and fuzz/ may include anything. Usage: tools/layers_check.sh [ROOT] (default: the
# repository this script is in).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Which layer may include which (a layer may always include itself). "engine" is platform/*.h and
# platform/ui/; "backend" is any other folder under platform/.
rules="
engine         engine
backend        engine backend
core           engine
kick           core engine
screens        core engine
customisation  core engine
game           kick screens customisation core engine
content        game kick screens customisation core engine
app            content game kick screens customisation core engine backend
server         -
"
# Single files a layer may include outside its rule: the server shares only the wire contract, the
# command-line option parser and where an installed copy finds its files (leaves of the standard
# library) with the game.
named="
server  platform/backend_wire.h
server  platform/option_parser.h
server  platform/install_paths.h
"
# Standard-library names are <name> with no dot; system headers the engine needs are named here.
# The one third-party header the game sees is nlohmann-json, through platform/json.h.
engine_system="unistd.h fcntl.h sys/stat.h cxxabi.h experimental/coroutine"

folders=$(for folder in platform core kick screens customisation game content app server; do
  if [ -d "$folder" ]; then echo "$folder"; fi
done)
# FILE:LINE:TEXT of every include; none at all is no error.
includes=""
if [ -n "$folders" ]; then
  includes=$(find $folders \( -name '*.h' -o -name '*.cpp' \) -type f | sort |
    xargs -r grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' /dev/null || true)
fi
printf '%s\n' "$includes" |
  awk -v rules="$rules" -v named="$named" \
    -v engine_system="$engine_system" '
function layer(path, parts, n) {
  n = split(path, parts, "/")
  if (parts[1] != "platform") return parts[1]
  if (n == 2 || parts[2] == "ui") return "engine"
  return "backend"
}
function stem(path, parts, n, name) {
  n = split(path, parts, "/")
  name = parts[n]
  sub(/\.(h|cpp)$/, "", name)
  return name
}
function describe(l) {
  if (l == "engine") return "the engine (platform/, platform/ui/) includes only the engine: no backend, nothing of the game"
  if (l == "backend") return "a backend (platform/<backend>/) includes the engine and backends, nothing of the game"
  if (l == "core") return "core/ (the model) includes only core/ and the engine"
  if (l == "kick" || l == "screens" || l == "customisation")
    return l "/ includes only " l "/, the core/ model and the engine; it raises events that the game controller (game/) listens to"
  if (l == "game") return "game/ (the controller) includes the game folders and the engine; it is built by content/ and never includes it, app/ or a backend"
  if (l == "content") return "content/ includes the game and the engine and chooses no backend (backends are chosen in app/)"
  if (l == "app") return "app/ includes anything but the server"
  if (l == "server") return "server/ shares only platform/backend_wire.h, platform/option_parser.h and platform/install_paths.h with the game"
  return "unknown layer"
}
function fail(where, target, why) {
  printf "%s: includes %s: %s\n", where, target, why
  failures++
}
BEGIN {
  n = split(rules, lines, "\n")
  for (i = 1; i <= n; i++) {
    m = split(lines[i], f, " ")
    if (m == 0) continue
    known[f[1]] = 1
    allowed[f[1], f[1]] = 1
    for (j = 2; j <= m; j++) allowed[f[1], f[j]] = 1
  }
  n = split(named, lines, "\n")
  for (i = 1; i <= n; i++) if (split(lines[i], f, " ") == 2) named_ok[f[1], f[2]] = 1
  n = split(engine_system, f, " ")
  for (i = 1; i <= n; i++) system_ok[f[i]] = 1
}
NF == 0 { next }
{
  # grep -n: FILE:LINE:TEXT
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  text = substr(rest, length(line) + 2)
  where = file ":" line
  from = layer(file)
  if (match(text, /<[^>]+>/)) {
    target = substr(text, RSTART + 1, RLENGTH - 2)
    if (target !~ /[.\/]/) next  # the standard library
    if (from == "backend" || from == "app" || from == "server") next
    if (from == "engine" && (target in system_ok)) next
    if (from == "engine" && file == "platform/json.h" && target == "nlohmann/json.hpp") next
    fail(where, "<" target ">", "only platform/<backend>/ (and app/, server/) include library headers; the game reaches them through the engine (nlohmann-json through platform/json.h)")
    next
  }
  if (!match(text, /"[^"]+"/)) next
  target = substr(text, RSTART + 1, RLENGTH - 2)
  if (target !~ /\//) target = file_dir(file) target
  to = layer(target)
  if (!((from, to) in allowed) && !((from, target) in named_ok)) {
    fail(where, target, describe(from))
    next
  }
  # Only the controller layer (game/, and content/, which builds the screens) and app/ know the
  # concrete screens; a screen or widget asks for another screen with an event.
  if ((to == "screens" || to == "customisation") && target ~ /_ui_controller\.h$/ &&
      target !~ /\/base_ui_controller\.h$/ && from != "game" && from != "content" &&
      from != "app" && stem(file) != stem(target))
    fail(where, target, "only the game controller (game/), the scene assembly (content/) and app/ know the concrete screens; a screen raises an event the controller handles")
}
function file_dir(path) { sub(/[^\/]*$/, "", path); return path }
END {
  if (failures) {
    printf "layers check: %d include(s) break the layering (rules in tools/layers_check.sh)\n", failures
    exit 1
  }
  print "layers check: every include follows the layering"
}'
