-- A pull page of an account far larger than the average one reads the
-- account's index in key order and stops at its limit. The planner sees
-- every account as the average (the account is known only at run time, from
-- the token), so with many small accounts it would rather collect all of a
-- large account's rows after X in a bitmap and sort them; signed-in callers
-- run with bitmap scans off, a role setting the data API applies to each
-- request.
--
-- Last of the suite: ANALYZE writes the table's size and row count in place,
-- past the rollback, so the files after it would be planned for these rows.
\set large '00000000-0000-4000-8000-00000000abcd'
begin;
select plan(3);

-- What a request of "authenticated" runs with: the role's settings, this
-- database's after the cluster's, as the data API applies them.
create function pg_temp.apply_role_settings() returns void
language sql as $$
    select set_config(split_part(s, '=', 1), substr(s, strpos(s, '=') + 1), true)
      from pg_db_role_setting r, unnest(r.setconfig) as s
     where r.setrole = 'authenticated'::regrole
       and r.setdatabase in (0, (select oid from pg_database where datname = current_database()))
     order by r.setdatabase;
$$;

select is(
    (select s
       from pg_db_role_setting r, unnest(r.setconfig) as s
      where r.setrole = 'authenticated'::regrole
        and r.setdatabase in (0, (select oid from pg_database where datname = current_database()))
        and s like 'enable_bitmapscan=%'
      order by r.setdatabase desc
      limit 1),
    'enable_bitmapscan=off',
    'requests of role authenticated run without bitmap scans');

-- 2,000 accounts of 20 sessions and one of 5,000, each account's rows spread
-- over the table as players add them over the years, received one by one.
insert into auth.users (id)
select ('00000000-0000-4000-8000-' || lpad(a::text, 12, '0'))::uuid from generate_series(1, 2000) a
union all select :'large';
alter table varnio.sessions disable trigger sessions_guard;
insert into varnio.sessions (uuid, user_id, updated_at, type, buy_in, cash_out, date, received_at)
select md5(owner::text || k), owner, at, 'Cash', 100, 150, '2025-01-01', at
  from (select ('00000000-0000-4000-8000-' || lpad(a::text, 12, '0'))::uuid as owner, k,
               timestamptz '2020-01-01T00:00:00Z' + k * interval '1 day' + a * interval '1 second' as at
          from generate_series(1, 2000) a, generate_series(1, 20) k
        union all
        select :'large', k, timestamptz '2020-01-01T00:00:00Z' + k * interval '10 minutes'
          from generate_series(1, 5000) k) as rows
 order by md5(owner::text || k);
alter table varnio.sessions enable trigger sessions_guard;
analyze varnio.sessions;

select tests.authenticate_as(:'large');
select pg_temp.apply_role_settings();
create temporary table page_plan as
select line from tests.plan_of(
    $$select * from varnio.sessions
       where received_at >= '2020-01-02T00:00:00Z'
         and (received_at > '2020-01-02T00:00:00Z' or (received_at = '2020-01-02T00:00:00Z' and uuid > ''))
       order by received_at, uuid limit 1000$$) as line;

select matches((select string_agg(line, E'\n') from page_plan),
               'Index Scan using sessions_received_idx',
               'the large account''s page is read from sessions_received_idx');
select is_empty($$select line from page_plan where line ~ 'Sort|Bitmap'$$,
                'in key order: no bitmap of the rest of the log, no sort of it');
select * from finish();
rollback;
