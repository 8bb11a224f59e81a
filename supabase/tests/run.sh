#!/usr/bin/env bash
# Runs the pgTAP suite of the Varnio backend schema on a throw-away
# PostgreSQL 15 cluster.
#
#   bash supabase/tests/run.sh              the suite; ends in pg_prove's summary
#   bash supabase/tests/run.sh --mutations  the suite, then once per file in
#                                           supabase/tests/mutations/ with that
#                                           breakage applied; each run must fail
#   (VARNIO_PGTAP_MUTATE=1 selects the second form too;
#    VARNIO_PGTAP_VERBOSE=1 lists every test of the suite)
#
# Needs PostgreSQL 15 and pgTAP (scripts/install-deps.sh installs them). The
# cluster (cluster.sh) lives in a temporary folder, listens on a unix socket in
# that folder only (no TCP), and is removed on exit.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
mode=suite
if [[ "${1:-}" == "--mutations" || "${VARNIO_PGTAP_MUTATE:-}" == "1" ]]; then
    mode=mutations
fi

# shellcheck source=cluster.sh
source "$here/cluster.sh"
if [[ ! -f "$pgshare/extension/pgtap.control" ]] || ! command -v pg_prove >/dev/null; then
    log "pgTAP is missing: run scripts/install-deps.sh"
    exit 2
fi
varnio_cluster_start varnio-pgtap

# A template database holding the Supabase environment, pgTAP, the migrations
# and the test helpers; each run works in a fresh copy of it.
sql -d postgres -c "create database varnio_template"
sql -d varnio_template -c "create extension pgtap"
varnio_apply_schema varnio_template
sql -d varnio_template -f "$here/setup/test_helpers.sql"

# The suite runs from a copy beside the list of the synced tables' fields in
# tie order, which the build makes from the program's descriptions
# (VARNIO_SYNCED_TABLES_SQL, set by ctest: build/synced_tables.sql).
list="${VARNIO_SYNCED_TABLES_SQL:-$root/build/synced_tables.sql}"
if [[ ! -f "$list" ]]; then
    log "missing $list: build first (cmake --build build), or name the list in VARNIO_SYNCED_TABLES_SQL"
    exit 2
fi
suite="$tmp/suite"
mkdir -p "$suite/data"
cp "$here"/*.sql "$suite/"
cp "$list" "$suite/data/synced_tables.sql"
tests=("$suite"/*.sql)

# An upgraded project: a database that already held rows when a later
# migration arrived. upgrade/before/<migration file> runs right before the
# migration of that name (written past row level security, as by an owner);
# the pgTAP files in upgrade/ check what the migrations made of those rows.
sql -d postgres -c "create database varnio_upgrade"
sql -d varnio_upgrade -c "create extension pgtap"
sql -d varnio_upgrade -f "$here/setup/supabase_env.sql"
for migration in "$root"/supabase/migrations/*.sql; do
    before="$here/upgrade/before/$(basename "$migration")"
    if [[ -f "$before" ]]; then
        sql -d varnio_upgrade -f "$before"
    fi
    # Each migration as one transaction, as supabase db push applies it; its
    # notices about the rows it keeps are for a project's owner.
    PGOPTIONS='-c client_min_messages=warning' sql -d varnio_upgrade -1 -f "$migration"
done
sql -d varnio_upgrade -f "$here/setup/test_helpers.sql"
upgrade_tests=("$here"/upgrade/*.sql)

fresh_db() {
    PGOPTIONS='-c client_min_messages=warning' sql -d postgres -c "drop database if exists $1" -c "create database $1 template varnio_template"
}

if [[ $mode == suite ]]; then
    fresh_db varnio_test
    verbose=()
    [[ "${VARNIO_PGTAP_VERBOSE:-}" == "1" ]] && verbose=(--verbose)
    status=0
    pg_prove "${verbose[@]}" -d varnio_test "${tests[@]}" || status=$?
    pg_prove "${verbose[@]}" -d varnio_upgrade "${upgrade_tests[@]}" || status=$?
    exit $status
fi

# --- mutation check --------------------------------------------------------
# The unbroken schema must pass first; then every breakage must make it fail.
fresh_db varnio_test
if ! pg_prove -d varnio_test "${tests[@]}" >"$tmp/baseline.out" 2>&1; then
    cat "$tmp/baseline.out"
    log "the suite fails on the unbroken schema"
    exit 1
fi
caught=0 missed=0
for mutation in "$here"/mutations/*.sql; do
    name=$(basename "$mutation" .sql)
    fresh_db varnio_mutant
    sql -d varnio_mutant -f "$mutation"
    if pg_prove -d varnio_mutant "${tests[@]}" >"$tmp/$name.out" 2>&1; then
        echo "not ok - $name: the suite still passes"
        missed=$((missed + 1))
    else
        failed=$(grep -E '^Failed [0-9]+/[0-9]+ subtests' "$tmp/$name.out" | tr '\n' ' ')
        echo "ok - $name: the suite fails (${failed:-see pg_prove output})"
        caught=$((caught + 1))
    fi
done
echo "mutations: $caught passed, $missed failed"
[[ $missed -eq 0 && $caught -gt 0 ]]
