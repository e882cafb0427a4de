#!/usr/bin/env bash
# Starts a throw-away local PostgreSQL server with the suite's demo data and prints its connection
# string. The server listens only on a Unix socket in its own temporary folder; stop it with
#   bash scripts/pg-demo.sh stop
# Extra arguments go to `suitedb create` (--orders N, --seed S).
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${PG_DEMO_DIR:-${TMPDIR:-/tmp}/ordemservico-pg-demo}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

if [ "${1:-}" = "stop" ]; then
    [ -d "$folder/data" ] && as_postgres "$bin/pg_ctl" -D "$folder/data" -m fast -w stop || true
    rm -rf "$folder"
    exit 0
fi

bash scripts/setup.sh
[ -n "$bin" ] || { echo "PostgreSQL não está instalado." >&2; exit 1; }
if [ ! -d "$folder/data" ]; then
    mkdir -p "$folder"
    [ "$(id -u)" -eq 0 ] && chown postgres "$folder"
    as_postgres "$bin/initdb" -D "$folder/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
fi
as_postgres "$bin/pg_ctl" -D "$folder/data" -o "-k $folder -p 5432 -c listen_addresses=''" \
    -l "$folder/server.log" -w status >/dev/null 2>&1 ||
    as_postgres "$bin/pg_ctl" -D "$folder/data" -o "-k $folder -p 5432 -c listen_addresses=''" \
        -l "$folder/server.log" -w start >/dev/null
conninfo="host=$folder port=5432 user=postgres dbname=suite"
if ! as_postgres "$bin/psql" -h "$folder" -p 5432 -U postgres -lqt | cut -d'|' -f1 | grep -qw suite; then
    as_postgres "$bin/createdb" -h "$folder" -p 5432 -U postgres suite
    "${BUILD_DIR:-build}/suitedb/suitedb" create --pg "$conninfo" "$@"
fi
echo "Servidor de demonstração: $conninfo"
