#!/usr/bin/env bash
# Serves the web build (build-web/, made by tools/web_build.sh) for a desktop browser:
#   tools/serve_web.sh [PORT] [ADDRESS]
# PORT defaults to 8080 and ADDRESS to 127.0.0.1 (this machine only). To try it on a phone on the
# same network, give this machine's address on that network as ADDRESS. To play online, start the
# game server on ADDRESS allowing this origin (tools/server.sh --host ADDRESS --port 8081
# --cors-origin http://ADDRESS:PORT) and open the page with ?backend=http://ADDRESS:8081.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-web/index.html ] || { echo "serve web: no build-web/ yet (run tools/web_build.sh)"; exit 1; }
exec node tools/web_server.mjs build-web "${2:-127.0.0.1}" "${1:-8080}"
