#!/usr/bin/env bash
# Server side of a first pull: one account's whole log read in keyset pages of
# 500 rows, on a throw-away PostgreSQL 15 cluster holding the migrations
# (supabase/tests/cluster.sh), as role "authenticated" under row level
# security. Times only the database's work (no data API, no network), for the
# page as the program asks for it,
#   received_at > X or (received_at = X and uuid > Y)
# and the same page with its lower bound said outright,
#   received_at >= X and (received_at > X or (received_at = X and uuid > Y)),
# which returns the same rows.
#
# Usage: bench/server_pull_bench.sh [ROWS]   (default 100000: ROWS rows of the
# account, as many of a second account interleaved; import bursts of 1,000
# rows share one received_at)
set -euo pipefail
rows=${1:-100000}
source "$(dirname "$0")/../supabase/tests/cluster.sh"
varnio_cluster_start varnio-server-bench
varnio_apply_schema postgres

sql -d postgres -v rows="$rows" <<'SQL'
insert into auth.users (id, email) values
    ('11111111-1111-4111-8111-111111111111', 'alice@example.test'),
    ('22222222-2222-4222-8222-222222222222', 'bob@example.test');
alter table varnio.sessions disable trigger sessions_guard;
insert into varnio.sessions (uuid, user_id, updated_at, type, buy_in, cash_out, date, received_at)
select gen_random_uuid()::text,
       case when i % 2 = 0 then '11111111-1111-4111-8111-111111111111'::uuid
            else '22222222-2222-4222-8222-222222222222'::uuid end,
       '2025-01-01T00:00:00Z', 'Cash', 100, 150, '2025-01-01',
       timestamptz '2025-01-01T00:00:00Z' + (i / 2000) * interval '1 second'
  from generate_series(1, 2 * :rows) as i;
alter table varnio.sessions enable trigger sessions_guard;
analyze varnio.sessions;

-- Walks the whole pull; the time of each page is the database's own clock
-- around the statement. Each page reads every column, as the pull does; only
-- its size and last row leave the statement.
create function public.walk_pull(bounded boolean)
returns table (pages int, rows_read bigint, total_ms numeric, slowest_ms numeric)
language plpgsql
as $$
declare
    x timestamptz := '1970-01-01T00:00:00Z';
    y text := '';
    got bigint;
    started timestamptz;
    took numeric;
    page text := 'select * from varnio.sessions where '
        || case when bounded then 'received_at >= $1 and ' else '' end
        || '(received_at > $1 or (received_at = $1 and uuid > $2)) order by received_at, uuid limit 500';
begin
    pages := 0; rows_read := 0; total_ms := 0; slowest_ms := 0;
    loop
        started := clock_timestamp();
        execute format('select count(*) over (), p.received_at, p.uuid from (%s) p '
                       'order by p.received_at desc, p.uuid desc limit 1', page)
           into got, x, y using x, y;
        took := extract(epoch from clock_timestamp() - started) * 1000;
        got := coalesce(got, 0);
        pages := pages + 1; rows_read := rows_read + got;
        total_ms := total_ms + took; slowest_ms := greatest(slowest_ms, took);
        exit when got < 500;
    end loop;
    total_ms := round(total_ms); slowest_ms := round(slowest_ms, 1);
    return next;
end;
$$;
grant execute on function public.walk_pull(boolean) to authenticated;
SQL

echo "rows of the account: $rows"
psql -X -q -d postgres -P footer=off <<'SQL'
begin;
select set_config('request.jwt.claims', '{"sub": "11111111-1111-4111-8111-111111111111", "role": "authenticated"}', true) is not null as signed_in \gset
set local role authenticated;
select 'or= alone' as page_filter, * from public.walk_pull(false)
union all
select 'received_at=gte.X and or=', * from public.walk_pull(true);
rollback;
SQL
