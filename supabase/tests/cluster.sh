# A throw-away PostgreSQL 15 cluster with the part of Supabase's environment
# the migrations use, for the schema tests (supabase/tests/run.sh) and the
# server benchmark (bench/server_pull_bench.sh). Sourced, not run: it starts
# the cluster in a temporary folder, listening on a unix socket there only
# (no TCP), points psql at it (PGHOST) and removes it when the script exits.
#
#   varnio_cluster_start NAME   start it; NAME names the temporary folder
#   sql ARGS...                 psql on the cluster, stopping at the first error
#   varnio_apply_schema DB      the Supabase environment and every migration,
#                               oldest first, in database DB

varnio_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
pgbin=${VARNIO_PGBIN:-/usr/lib/postgresql/15/bin}
pgshare=/usr/share/postgresql/15

log() { printf '%s\n' "$*" >&2; }

varnio_cluster_start() {
    if [[ ! -x "$pgbin/initdb" || ! -x "$pgbin/pg_ctl" ]] || ! command -v psql >/dev/null; then
        log "PostgreSQL 15 is missing: run scripts/install-deps.sh"
        exit 2
    fi
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    as_owner=()
    if [[ $(id -u) -eq 0 ]]; then
        # PostgreSQL refuses to run as root: the cluster belongs to "postgres".
        chown postgres: "$tmp"
        as_owner=(runuser -u postgres --)
    fi
    trap varnio_cluster_remove EXIT
    trap 'exit 130' INT TERM

    "${as_owner[@]}" "$pgbin/initdb" -D "$tmp/data" -U postgres -A trust -E UTF8 \
        --locale=C.UTF-8 --no-sync >"$tmp/initdb.log" 2>&1 ||
        { cat "$tmp/initdb.log" >&2; exit 2; }
    "${as_owner[@]}" "$pgbin/pg_ctl" -D "$tmp/data" -l "$tmp/server.log" -w -t 60 \
        -o "-c listen_addresses='' -k $tmp -c fsync=off -c full_page_writes=off" \
        start >/dev/null ||
        { cat "$tmp/server.log" >&2; exit 2; }

    export PGHOST=$tmp PGUSER=postgres
    unset PGPORT PGDATABASE PGPASSWORD PGSERVICE PGOPTIONS
}

varnio_cluster_remove() {
    if [[ -f "$tmp/data/postmaster.pid" ]]; then
        "${as_owner[@]}" "$pgbin/pg_ctl" -D "$tmp/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$tmp"
}

sql() { psql -X -q -v ON_ERROR_STOP=1 "$@" >/dev/null; }

varnio_apply_schema() {
    sql -d "$1" -f "$varnio_root/supabase/tests/setup/supabase_env.sql"
    for migration in "$varnio_root"/supabase/migrations/*.sql; do
        sql -d "$1" -f "$migration"
    done
}
