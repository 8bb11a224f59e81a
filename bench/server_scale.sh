#!/usr/bin/env bash
# The server at the size of a user base: on a throw-away PostgreSQL 15 cluster
# holding the migrations (supabase/tests/cluster.sh), many accounts' logs, and
# concurrent clients each signed in as its own account, sending the
# statements the data API (PostgREST) runs for the program's requests:
#
#   pull         GET  /sessions?select=...&received_at=gte.X&or=(received_at.gt.X,
#                     and(received_at.eq.X,uuid.gt.Y))&order=received_at.asc,uuid.asc&limit=PAGE
#   push         POST /sessions?on_conflict=uuid&select=uuid   (BATCH sessions,
#                     Prefer: return=representation,resolution=merge-duplicates)
#   read_back    GET  /sessions?select=...&uuid=in.(100 uuids)
#   ledger_pull  GET  /ledger_entries?... the pull page of the ledger
#
# each as the data API runs a request: one transaction (read only for GET),
# the role "authenticated" and the token's claims set for that transaction
# only, then the statement. It measures at two sizes: first with the smaller
# log (FIRST_SESSIONS), then after loading the rest; at each the clients flat
# out (as fast as they are answered: the most the server does), then paced
# (RATE requests a second together: latency at a given load). It prints for
# each request its p50 and p99 latency and the rows per second, the growth
# between the sizes, the goals, and EXPLAIN (ANALYZE, BUFFERS) of each
# statement at the larger size, then of the pull page of an account with a
# hundred times the mean log. Method and figures: docs/performance-server.md.
#
# Usage: bench/server_scale.sh    (the sizes below; a run on demand, never a test)
#
# Environment (defaults in brackets):
#   VARNIO_BENCH_ACCOUNTS        accounts at the larger size [10000] (even)
#   VARNIO_BENCH_SESSIONS        sessions at the larger size [10000000]
#   VARNIO_BENCH_LEDGER          ledger entries at the larger size [1000000]
#   VARNIO_BENCH_FIRST_SESSIONS  sessions at the smaller size [1000000]: as many
#                                accounts as keep the same log per account
#                                (SESSIONS / ACCOUNTS on average); 0 skips it
#   VARNIO_BENCH_CLIENTS         concurrent clients [64], at most ACCOUNTS
#   VARNIO_BENCH_SECONDS         measured seconds per size [60], after a
#                                warm-up of VARNIO_BENCH_WARMUP seconds [10]
#   VARNIO_BENCH_LOAD_JOBS       loaders running side by side [2]
#   VARNIO_BENCH_PAGE            rows per pull page [1000]
#   VARNIO_BENCH_BATCH           sessions per push [200]
#   VARNIO_BENCH_SHARED_BUFFERS  the cluster's shared_buffers [6GB]: holds the
#                                working set at the default sizes
#   VARNIO_BENCH_SCHEMA_CHANGE   an SQL file run after the migrations, to measure
#                                a change of the schema before it becomes one
#   VARNIO_BENCH_RATE            requests a second of all clients together in
#                                the paced measurement [200]; 0: only the
#                                measurement flat out
# A quick run: VARNIO_BENCH_ACCOUNTS=1000 VARNIO_BENCH_SESSIONS=200000
#   VARNIO_BENCH_LEDGER=20000 VARNIO_BENCH_FIRST_SESSIONS=40000
#   VARNIO_BENCH_CLIENTS=16 VARNIO_BENCH_SECONDS=10 VARNIO_BENCH_WARMUP=2
#   VARNIO_BENCH_SHARED_BUFFERS=512MB
#
# Needs PostgreSQL 15 with pgbench (postgresql-15 ships it) and about 7 GB of
# free disk under $TMPDIR at the default sizes; the load takes about two
# minutes, the whole run about ten.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
accounts=${VARNIO_BENCH_ACCOUNTS:-10000}
sessions=${VARNIO_BENCH_SESSIONS:-10000000}
ledger=${VARNIO_BENCH_LEDGER:-1000000}
first_sessions=${VARNIO_BENCH_FIRST_SESSIONS:-1000000}
clients=${VARNIO_BENCH_CLIENTS:-64}
seconds=${VARNIO_BENCH_SECONDS:-60}
warmup=${VARNIO_BENCH_WARMUP:-10}
load_jobs=${VARNIO_BENCH_LOAD_JOBS:-2}
page=${VARNIO_BENCH_PAGE:-1000}
batch=${VARNIO_BENCH_BATCH:-200}
shared_buffers=${VARNIO_BENCH_SHARED_BUFFERS:-6GB}
rate=${VARNIO_BENCH_RATE:-200}
read_back=100  # records read back per request after a push, as the program asks

mean=$((sessions / accounts))           # sessions per account, on average
entries=$((ledger / accounts))          # ledger entries per account
first_accounts=$(((first_sessions / mean) / 2 * 2))
fail() { echo "server_scale: $*" >&2; exit 2; }
((accounts % 2 == 0)) || fail "VARNIO_BENCH_ACCOUNTS must be even"
((mean >= 2 && entries >= 1)) || fail "fewer sessions or ledger entries than accounts"
((clients >= 1 && clients <= accounts)) || fail "VARNIO_BENCH_CLIENTS must be 1 to VARNIO_BENCH_ACCOUNTS"
((first_sessions == 0 || (first_accounts >= clients && first_accounts < accounts))) ||
    fail "VARNIO_BENCH_FIRST_SESSIONS must give at least VARNIO_BENCH_CLIENTS accounts, and fewer than all"
pgbench=$(command -v pgbench || echo /usr/lib/postgresql/15/bin/pgbench)
[[ -x $pgbench ]] || fail "pgbench is missing (Debian package postgresql-15)"

# shellcheck source=supabase/tests/cluster.sh
source "$here/../supabase/tests/cluster.sh"
varnio_cluster_start varnio-server-scale
export PGDATABASE=postgres

# Memory as on a hosted database of a few GB of RAM; the rest as the
# throw-away cluster sets it (fsync off: a commit waits for no disk).
sql -c "alter system set shared_buffers = '$shared_buffers'" \
    -c "alter system set effective_cache_size = '6GB'" \
    -c "alter system set maintenance_work_mem = '1GB'" \
    -c "alter system set max_parallel_maintenance_workers = $load_jobs" \
    -c "alter system set max_wal_size = '8GB'" \
    -c "alter system set checkpoint_timeout = '30min'" \
    -c "alter system set max_connections = $((clients + 20))"
"${as_owner[@]}" "$pgbin/pg_ctl" -D "$tmp/data" -l "$tmp/server.log" -w -t 120 restart -m fast >/dev/null
varnio_apply_schema postgres
if [[ -n ${VARNIO_BENCH_SCHEMA_CHANGE:-} ]]; then
    sql -f "$VARNIO_BENCH_SCHEMA_CHANGE"
fi
sql -f "$here/server_scale_model.sql"
migrated_indexes=$(psql -X -At -c "select * from bench.index_definitions()")

# Runs "select FUNCTION(a0, a1, ARG)" for accounts [a0, a1) in LOAD_JOBS
# loaders side by side, each on an even run of accounts, past the triggers
# (the guard, and the foreign key to auth.users: the accounts are there).
load_in_parallel() {
    local function=$1 a0=$2 a1=$3 arg=$4 share from to pids=()
    share=$(((a1 - a0 + load_jobs - 1) / load_jobs / 2 * 2 + 2))
    for ((from = a0; from < a1; from += share)); do
        to=$((from + share < a1 ? from + share : a1))
        PGOPTIONS='-c session_replication_role=replica' \
            sql -c "select $function($from, $to${arg:+, $arg})" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid"; done
}

# Accounts [a0, a1) with their wallets, sessions and ledger entries.
load_accounts() {
    local a0=$1 a1=$2 started
    started=$(date +%s)
    sql -c "insert into auth.users (id, email) select bench.account_id(a), 'player' || a || '@example.test'
              from generate_series($a0, $a1 - 1) a"
    for table in sessions wallets ledger_entries; do
        sql -c "select bench.set_aside_indexes('varnio.$table')"
    done
    load_in_parallel bench.load_sessions "$a0" "$a1" "$mean"
    load_in_parallel bench.load_wallets "$a0" "$a1" ""
    load_in_parallel bench.load_ledger "$a0" "$a1" "$entries"
    local loaded=$(($(date +%s) - started))
    for table in sessions wallets ledger_entries; do
        sql -c "select bench.remake_indexes('varnio.$table')"
    done
    local indexed=$(($(date +%s) - started - loaded))
    sql -c "vacuum (analyze) varnio.sessions, varnio.wallets, varnio.ledger_entries, auth.users"
    [[ $(psql -X -At -c "select * from bench.index_definitions()") == "$migrated_indexes" ]] ||
        fail "the load did not leave the migrations' indexes as they were"
    psql -X -At -F ' ' -c "select 'loaded accounts $a0 to $((a1 - 1)): ' ||
               (select count(*) from varnio.sessions) || ' sessions, ' ||
               (select count(*) from varnio.wallets) || ' wallets, ' ||
               (select count(*) from varnio.ledger_entries) || ' ledger entries; rows ${loaded} s, indexes ${indexed} s, vacuum ' ||
               $(date +%s) - $started - $loaded - $indexed || ' s; sessions ' ||
               pg_size_pretty(pg_total_relation_size('varnio.sessions')) || ' with its indexes'"
}

# --- the statements, as the data API writes them ----------------------------
# Each takes its values as parameters $1, $2, ...; the pgbench scripts name
# them by variables, EXPLAIN passes them to a prepared statement.
session_columns=uuid,updated_at,received_at,deleted,type,buy_in,cash_out,location,date,hours,big_blind,field_size,game,start_time,expenses,notes,small_blind,straddle,finish_position,entries,addons,bounties,tags,wallet
ledger_columns=uuid,updated_at,received_at,deleted,kind,amount,date,wallet,to_wallet,note
# What the program pushes of a session, with the column types the data API
# reads the JSON body with.
push_columns=(uuid:text user_id:uuid updated_at:timestamptz deleted:boolean type:text buy_in:float8
    cash_out:float8 location:text date:text hours:float8 big_blind:float8 field_size:bigint game:text
    start_time:text expenses:float8 notes:text small_blind:float8 straddle:float8 finish_position:bigint
    entries:bigint addons:bigint bounties:float8 tags:text wallet:text)

selected() {  # TABLE COLUMNS: the select list of the data API
    local list="" column
    for column in ${2//,/ }; do list+="${list:+, }\"varnio\".\"$1\".\"$column\""; done
    echo "$list"
}
response() {  # the outer select of every data API read
    echo "SELECT null::bigint AS total_result_set, pg_catalog.count(_postgrest_t) AS page_total, coalesce(json_agg(_postgrest_t), '[]') AS body, nullif(current_setting('response.headers', true), '') AS response_headers, nullif(current_setting('response.status', true), '') AS response_status, '' AS response_inserted FROM (SELECT * FROM pgrst_source) _postgrest_t"
}
pull_statement() {  # TABLE COLUMNS: $1 received_at X, $2 uuid Y
    local t="\"varnio\".\"$1\""
    echo "WITH pgrst_source AS (SELECT $(selected "$1" "$2") FROM $t WHERE $t.\"received_at\" >= \$1 AND ($t.\"received_at\" > \$1 OR ($t.\"received_at\" = \$1 AND $t.\"uuid\" > \$2)) ORDER BY $t.\"received_at\" ASC, $t.\"uuid\" ASC LIMIT $page OFFSET 0) $(response);"
}
read_back_statement() {  # $1 the uuids as a text[] literal
    local t='"varnio"."sessions"'
    echo "WITH pgrst_source AS (SELECT $(selected sessions "$session_columns") FROM $t WHERE $t.\"uuid\" = ANY (\$1)) $(response);"
}
push_statement() {  # $1 the JSON array of sessions
    local names="" picked="" typed="" updates="" item name
    for item in "${push_columns[@]}"; do
        name=${item%%:*}
        names+="${names:+, }\"$name\""
        picked+="${picked:+, }\"pgrst_body\".\"$name\""
        typed+="${typed:+, }\"$name\" ${item#*:}"
        updates+="${updates:+, }\"$name\" = EXCLUDED.\"$name\""
    done
    echo "WITH pgrst_source AS (INSERT INTO \"varnio\".\"sessions\"($names) SELECT $picked FROM (SELECT \$1::json AS json_data) pgrst_payload, LATERAL (SELECT CASE WHEN json_typeof(pgrst_payload.json_data) = 'array' THEN pgrst_payload.json_data ELSE json_build_array(pgrst_payload.json_data) END AS val) pgrst_uniform_json, LATERAL (SELECT * FROM json_to_recordset(pgrst_uniform_json.val) AS _($typed)) pgrst_body ON CONFLICT(\"uuid\") DO UPDATE SET $updates RETURNING \"varnio\".\"sessions\".\"uuid\") SELECT '' AS total_result_set, pg_catalog.count(_postgrest_t) AS page_total, array[]::text[] AS header, coalesce(json_agg(_postgrest_t), '[]') AS body, nullif(current_setting('response.headers', true), '') AS response_headers, nullif(current_setting('response.status', true), '') AS response_status, '' AS response_inserted FROM (SELECT \"sessions\".\"uuid\" FROM \"pgrst_source\" AS \"sessions\") _postgrest_t;"
}
# The start of every request: the transaction, then in one statement the
# settings the data API makes local to it (set_config(..., true) is SET LOCAL:
# the role "authenticated", the claims of the token, the role's own settings
# from the catalog, as the migrations left them), all given up at its end.
role_settings=$(psql -X -At -c "select string_agg(format('set_config(%L, %L, true)', split_part(s, '=', 1),
                                                         substr(s, strpos(s, '=') + 1)), ', ' order by r.setdatabase)
      from pg_db_role_setting r, unnest(r.setconfig) as s
     where r.setrole = 'authenticated'::regrole
       and r.setdatabase in (0, (select oid from pg_database where datname = current_database()))")
request_start() {  # MODE METHOD PATH CLAIMS
    echo "begin isolation level read committed $1;"
    echo "select set_config('search_path', '\"varnio\", \"public\"', true), set_config('role', 'authenticated', true), set_config('request.jwt.claims', $4, true), set_config('request.method', '$2', true), set_config('request.path', '$3', true), set_config('request.headers', '{}', true), set_config('request.cookies', '{}', true)${role_settings:+, $role_settings};"
}

# One pgbench script per request. The client's account: client c takes
# accounts c, c + CLIENTS, c + 2 CLIENTS, ... at random, so no two clients are
# ever the same account. Its first line computes the request's values from
# the account (bench.*: formulas, no table read).
scripts=(pull push read_back ledger_pull)
weights=(5 3 2 2)
account_line='\set a :client_id + :clients * random(0, (:accounts - 1 - :client_id) / :clients)'
# shellcheck disable=SC2016  # the $1, $2 in sed are the statements' own parameters
write_scripts() {
    {
        echo "$account_line"
        echo 'select x, y, claims from bench.pull_start(:a, :mean, :page) \gset'
        request_start "read only" GET /sessions :claims
        pull_statement sessions "$session_columns" | sed 's/\$1/:x/g; s/\$2/:y/g'
        echo "commit;"
    } >"$tmp/pull.sql"
    {
        echo "$account_line"
        echo 'select body, claims from bench.push_body(:a, :mean, :batch) \gset'
        request_start "read write" POST /sessions :claims
        push_statement | sed 's/\$1/:body/g'
        echo "commit;"
    } >"$tmp/push.sql"
    {
        echo "$account_line"
        echo "select uuids, claims from bench.read_back_keys(:a, :mean, $read_back) \\gset"
        request_start "read only" GET /sessions :claims
        read_back_statement | sed 's/\$1/:uuids/g'
        echo "commit;"
    } >"$tmp/read_back.sql"
    {
        echo "$account_line"
        echo 'select x, y, claims from bench.ledger_pull_start(:a, :entries, :page) \gset'
        request_start "read only" GET /ledger_entries :claims
        pull_statement ledger_entries "$ledger_columns" | sed 's/\$1/:x/g; s/\$2/:y/g'
        echo "commit;"
    } >"$tmp/ledger_pull.sql"
}
write_scripts

# Rows one request carries, on average: a push writes BATCH sessions (the
# guard keeps the stored row for one in twenty: written BATCH * 19/20), a
# read-back reads 100; a pull page is as full as the log after its start, so
# its rows are counted on a sample of 400 pages of the same draw.
mean_page_rows() {  # TABLE START_FUNCTION PER_ACCOUNT ACCOUNT_COUNT
    psql -X -At -c "select round(avg(n)) from (select (select count(*) from (select 1 from varnio.$1 s
        where s.user_id = bench.account_id(r.a) and s.received_at >= p.x::timestamptz
          and (s.received_at > p.x::timestamptz or (s.received_at = p.x::timestamptz and s.uuid > p.y))
        limit $page) t) as n
        from (select (random() * ($4 - 1))::int as a from generate_series(1, 400)) r
        cross join lateral $2(r.a, $3, $page) p) pages"
}

declare -A result  # result[size/mode,script,p50|p99]
# One measurement: the clients as fast as they can ("flat out": each sends its
# next request when the last is answered), or together at RATE requests a
# second (Poisson arrivals; a request's latency counts from when it was due,
# so a late start counts as waiting).
run_clients() {  # SIZE ACCOUNT_COUNT RATE
    local size=$1 count=$2 rate=$3 args=() i before label mode
    if ((rate > 0)); then mode="$rate/s"; else mode="flat out"; fi
    label="$size/$mode"
    before=$(psql -X -At -c "select count(*) from varnio.sessions")
    for i in "${!scripts[@]}"; do args+=(-f "$tmp/${scripts[$i]}.sql@${weights[$i]}"); done
    ((rate > 0)) && args+=(-R "$rate")
    local common=(-n -M prepared -c "$clients" -j "$((clients < 8 ? clients : 8))"
        -D accounts="$count" -D clients="$clients" -D mean="$mean" -D entries="$entries"
        -D page="$page" -D batch="$batch" "${args[@]}")
    "$pgbench" "${common[@]}" -T "$warmup" >/dev/null 2>"$tmp/warmup.err" ||
        { cat "$tmp/warmup.err" >&2; fail "pgbench failed in the warm-up"; }
    rm -f "$tmp"/latency.*
    # What the busy backends wait for, sampled twice a second while it runs.
    (while :; do
        psql -X -At -c "select coalesce(wait_event_type || ':' || wait_event, 'running') from pg_stat_activity
                         where backend_type = 'client backend' and state = 'active' and pid <> pg_backend_pid()"
        sleep 0.5
    done) >"$tmp/waits" 2>/dev/null &
    local sampler=$!
    "$pgbench" "${common[@]}" -T "$seconds" -r -l --log-prefix="$tmp/latency" >"$tmp/pgbench.out" 2>&1 ||
        { kill "$sampler"; cat "$tmp/pgbench.out" >&2; fail "pgbench failed"; }
    kill "$sampler"
    wait "$sampler" 2>/dev/null || true
    local after
    after=$(psql -X -At -c "select count(*) from varnio.sessions")
    local rows=(
        "$(mean_page_rows sessions bench.pull_start "$mean" "$count")"
        $((batch * 19 / 20))
        "$read_back"
        "$(mean_page_rows ledger_entries bench.ledger_pull_start "$entries" "$count")")
    echo
    echo "== $size sessions, $mode: $before sessions ($after after the run), $count accounts, $clients clients, ${seconds} s"
    printf '%-12s %8s %8s %9s %9s %9s %10s %11s\n' request count per_s p50_ms p99_ms max_ms rows_each rows_per_s
    for i in "${!scripts[@]}"; do
        # pgbench's log: client, transaction, latency (us), script number, ...
        read -r n p50 p99 max < <(awk -v s="$i" '$4 == s { print $3 }' "$tmp"/latency.* | sort -n |
            awk '{ v[NR] = $1 } END { if (NR == 0) { print 0, 0, 0, 0; exit }
                  i50 = int(NR * 0.50); if (i50 < 1) i50 = 1; i99 = int(NR * 0.99); if (i99 < 1) i99 = 1
                  printf "%d %.1f %.1f %.1f\n", NR, v[i50] / 1000, v[i99] / 1000, v[NR] / 1000 }')
        local per_s rows_s
        per_s=$(awk -v n="$n" -v t="$seconds" 'BEGIN { printf "%.1f", n / t }')
        rows_s=$(awk -v n="$n" -v t="$seconds" -v r="${rows[$i]}" 'BEGIN { printf "%.0f", n * r / t }')
        printf '%-12s %8d %8s %9s %9s %9s %10s %11s\n' "${scripts[$i]}" "$n" "$per_s" "$p50" "$p99" "$max" "${rows[$i]}" "$rows_s"
        result[$label,${scripts[$i]},p50]=$p50
        result[$label,${scripts[$i]},p99]=$p99
    done
    echo "-- busy backends by what they wait for (share of samples):"
    sort "$tmp/waits" | uniq -c | sort -rn | head -6 |
        awk -v total="$(wc -l <"$tmp/waits")" '{ printf "   %5.1f %%  %s\n", 100 * $1 / total, $2 }'
    echo "-- pgbench's mean per statement (ms), the first line of each script computing its values:"
    sed -n '/^SQL script/,$p' "$tmp/pgbench.out" | grep -E '^SQL script|^ +[0-9.]+ +[0-9]+ +(select|begin|commit|WITH)' |
        sed -E 's/^( +[0-9.]+ +[0-9]+ +.{0,70}).*/\1/'
}

# EXPLAIN (ANALYZE, BUFFERS) of one statement in a request's transaction
# (rolled back): psql lines that \gset the values, then the statement.
explain_request() {  # VALUES_LINE MODE METHOD PATH STATEMENT ARGS
    {
        echo "$1"
        request_start "$2" "$3" "$4" ":'claims'"
        echo "prepare s as $5"
        echo "explain (analyze, buffers) execute s($6);"
        echo "rollback;"
    } | psql -X -q -v ON_ERROR_STOP=1 -P pager=off -At 2>&1 | grep -v '^$' | grep -v '|authenticated|' |
        sed -E "s/'\{[0-9a-f-]{36},[^']*\}'/'{<the uuids>}'/g" || true
}

# Each statement for an account with a log a quarter above the mean (a full
# pull page after a place in its middle).
explain_all() {
    local a
    a=$(psql -X -At -c "select a from generate_series(0, $1 - 1) a
                         order by abs(bench.sessions_of(a, $mean) - $mean * 5 / 4), a limit 1")
    echo
    echo "== EXPLAIN (ANALYZE, BUFFERS), account $a ($(psql -X -At -c "select bench.sessions_of($a, $mean)") sessions)"
    echo; echo "-- pull"
    explain_request "select x, y, claims from bench.pull_start($a, $mean, $page) \\gset" "read only" GET /sessions \
        "$(pull_statement sessions "$session_columns")" ":'x', :'y'"
    echo; echo "-- push"
    explain_request "select body, claims from bench.push_body($a, $mean, $batch) \\gset" "read write" POST /sessions \
        "$(push_statement)" ":'body'"
    echo; echo "-- read_back"
    explain_request "select uuids, claims from bench.read_back_keys($a, $mean, $read_back) \\gset" "read only" GET /sessions \
        "$(read_back_statement)" ":'uuids'"
    echo; echo "-- ledger_pull"
    explain_request "select x, y, claims from bench.ledger_pull_start($a, $entries, $page) \\gset" "read only" \
        GET /ledger_entries "$(pull_statement ledger_entries "$ledger_columns")" ":'x', :'y'"
}

# Two accounts far larger than the rest (a hundred times the mean log) join,
# and the pull page after the first page of the larger one: the planner sees
# it as an average account, and reads its page in index order all the same.
explain_large_account() {
    local a=$1 m=$((mean * 100)) n
    sql -c "insert into auth.users (id, email) select bench.account_id(a), 'player' || a || '@example.test'
              from generate_series($a, $a + 1) a"
    PGOPTIONS='-c session_replication_role=replica' sql -c "select bench.load_sessions($a, $a + 2, $m)"
    sql -c "analyze varnio.sessions"
    n=$(psql -X -At -c "select bench.sessions_of($a, $m)")
    echo
    echo "== EXPLAIN (ANALYZE, BUFFERS), the pull page after the first of account $a ($n sessions)"
    explain_request "select bench.session_received_at($a, $page - 1, $m)::text as x,
                            bench.uuid_of('session', $a, $page - 1) as y, bench.claims($a) as claims \\gset" \
        "read only" GET /sessions "$(pull_statement sessions "$session_columns")" ":'x', :'y'"
}

growth_and_goals() {  # SMALL_SIZE LARGE_SIZE MODE
    local small=$1/$3 large=$2/$3 script
    echo
    echo "== $3: growth from $1 to $2 sessions (p99), and the goals at $2"
    for script in "${scripts[@]}"; do
        awk -v s="$script" -v a="${result[$small,$script,p99]}" -v b="${result[$large,$script,p99]}" \
            'BEGIN { printf "%-12s p99 %7.1f ms -> %7.1f ms: %.2fx%s\n", s, a, b, (a > 0 ? b / a : 0),
                     (a > 0 && b / a <= 1.5 ? "" : "  (goal <= 1.5x missed)") }'
    done
    awk -v p="${result[$large,pull,p99]}" -v q="${result[$large,push,p99]}" 'BEGIN {
        printf "pull page p99 %.1f ms (goal <= 25 ms): %s\n", p, (p <= 25 ? "met" : "MISSED")
        printf "push batch p99 %.1f ms (goal <= 150 ms): %s\n", q, (q <= 150 ? "met" : "MISSED") }'
}

echo "server_scale: $accounts accounts, $sessions sessions ($mean per account on average), $ledger ledger entries," \
     "$clients clients; PostgreSQL $(psql -X -At -c 'show server_version'), shared_buffers $shared_buffers, $(nproc) cores"
echo "each request applies the settings of role authenticated: ${role_settings:-none}"
measure() {  # SIZE ACCOUNT_COUNT
    run_clients "$1" "$2" 0
    ((rate > 0)) && run_clients "$1" "$2" "$rate"
    return 0
}
if ((first_sessions > 0)); then
    load_accounts 0 "$first_accounts"
    measure "$((first_accounts * mean))" "$first_accounts"
    load_accounts "$first_accounts" "$accounts"
    measure "$sessions" "$accounts"
    growth_and_goals "$((first_accounts * mean))" "$sessions" "flat out"
    ((rate > 0)) && growth_and_goals "$((first_accounts * mean))" "$sessions" "$rate/s"
else
    load_accounts 0 "$accounts"
    measure "$sessions" "$accounts"
fi
explain_all "$accounts"
explain_large_account "$accounts"
