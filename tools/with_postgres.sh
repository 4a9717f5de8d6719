#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL 15 cluster: made in a temporary folder, listening
# only on a Unix socket there (no TCP port to clash with anyone), stopped and deleted afterwards.
# The command finds it in LONGSHOT_TEST_POSTGRES. PostgreSQL refuses to run as root, so as root the
# cluster runs as the unprivileged `postgres` user; any other user runs it as themselves.
# LONGSHOT_PG_SETTINGS replaces the default "-c fsync=off" (a test cluster need not survive a power
# cut; benchmarks pass durable settings). Usage: tools/with_postgres.sh COMMAND [ARGS...]
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
[ -x "$bin/initdb" ] || { echo "with_postgres: PostgreSQL 15 is not installed (tools/setup.sh)"; exit 1; }
folder=$(mktemp -d "${TMPDIR:-/tmp}/longshot-pg.XXXXXX")
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$folder"
  as_owner=(runuser -u postgres --)
fi
stop() {
  "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$folder"
}
trap stop EXIT
"${as_owner[@]}" "$bin/initdb" -D "$folder/data" -A trust -U longshot -E UTF8 >"$folder/initdb.log" 2>&1 ||
  { cat "$folder/initdb.log"; exit 1; }
"${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
  -o "-c listen_addresses='' -k $folder -c max_connections=200 ${LONGSHOT_PG_SETTINGS--c fsync=off}" start >/dev/null ||
  { cat "$folder/server.log"; exit 1; }
export LONGSHOT_TEST_POSTGRES="postgresql://longshot@/postgres?host=$folder"
"$@"
