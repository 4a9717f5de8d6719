#!/usr/bin/env bash
# Sets up, builds and starts the game server on its embedded database: a SQLite file, longshot.db
# in the folder this is started from (unless --db says otherwise), on 127.0.0.1:8080, for the
# development tools: it takes their logins (--allow-dev-login), which a public server refuses.
# Extra arguments go to the server (see `longshot-server --help`).
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh
cd "$here"
exec "$(dirname "$0")/../build/longshot-server" --allow-dev-login "$@"
