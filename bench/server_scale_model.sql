-- The user base of the server benchmark (bench/server_scale.sh), in the
-- schema "bench" of its throw-away cluster: formulas that say, for account a
-- and its k-th record, every value stored, so that the loader writes the rows
-- with generate_series and the clients compute the keys of the rows they ask
-- for without reading the table. Nothing here is part of the server schema.
--
-- The shape, per account of a log of m sessions on average:
--  * an account joined on a day between 2019 and 2024; its number of
--    sessions lies between m/2 and 3m/2 (accounts in pairs, one above the
--    mean by as much as the other is below, so any even run of accounts
--    holds exactly m per account);
--  * the first two fifths of its sessions were imported on the day it
--    joined (played over the three years before), pushed in batches of 200
--    that share a received_at; the rest were played one by one from then to
--    December 2026, each pushed the night after;
--  * 2 to 4 wallets; ledger entries spread over the same years;
--  * amounts, blinds, positions and texts inside the server's CHECK rules,
--    one session in five a tournament, one record in a hundred a tombstone.
-- The functions are SQL expressions (stable, not strict), so the planner
-- inlines them into the loader's statements.

create schema bench;
grant usage on schema bench to authenticated;

create function bench.account_id(a int) returns uuid
language sql stable as $$
    select ('00000000-0000-4000-8000-' || lpad(a::text, 12, '0'))::uuid
$$;

-- The data API puts the verified token's claims into request.jwt.claims.
create function bench.claims(a int) returns text
language sql stable as $$
    select json_build_object('sub', bench.account_id(a), 'role', 'authenticated',
                             'aud', 'authenticated')::text
$$;

-- A pseudo-random, repeatable, non-negative number per (what, a, k).
create function bench.noise(what int, a int, k bigint) returns bigint
language sql stable as $$
    select hashint8extended((a::bigint << 32) | k, what) & 9223372036854775807
$$;

-- Random-looking uuids (version 4 layout), as the devices make them.
create function bench.uuid_of(what text, a int, k bigint) returns text
language sql stable as $$
    select overlay(overlay(md5(what || ':' || a || ':' || k) placing '4' from 13) placing '8' from 17)::uuid::text
$$;

create function bench.sessions_of(a int, m int) returns int
language sql stable as $$
    select m + case when a % 2 = 0 then 1 else -1 end * (((a / 2) * 7919) % (m + 1) - m / 2)
$$;

create function bench.imported_of(a int, m int) returns int
language sql stable as $$
    select bench.sessions_of(a, m) * 2 / 5
$$;

create function bench.joined(a int) returns timestamptz
language sql stable as $$
    select timestamptz '2019-01-01 00:00:00+00' + ((a::bigint * 7907) % 2190) * interval '1 day'
$$;

-- When session k of account a was played.
create function bench.played_at(a int, k int, m int) returns timestamptz
language sql stable as $$
    select case
        when k < bench.imported_of(a, m) then
            bench.joined(a) - interval '1095 days' + k * (interval '1095 days' / bench.imported_of(a, m))
        else
            bench.joined(a) + (k - bench.imported_of(a, m))
                * ((timestamptz '2026-12-01 00:00:00+00' - bench.joined(a))
                   / (bench.sessions_of(a, m) - bench.imported_of(a, m)))
    end
$$;

create function bench.session_received_at(a int, k int, m int) returns timestamptz
language sql stable as $$
    select case
        when k < bench.imported_of(a, m) then bench.joined(a) + (k / 200) * interval '1 second'
        else bench.played_at(a, k, m) + interval '23 hours'
    end
$$;

create function bench.wallets_of(a int) returns int
language sql stable as $$ select 2 + a % 3 $$;

create function bench.wallet_uuid(a int, w int) returns text
language sql stable as $$ select bench.uuid_of('wallet', a, w) $$;

-- When ledger entry k of account a (of l per account) was made.
create function bench.entry_made_at(a int, k int, l int) returns timestamptz
language sql stable as $$
    select bench.joined(a) + k * ((timestamptz '2026-12-01 00:00:00+00' - bench.joined(a)) / l)
$$;

-- Session k of account a as a row of varnio.sessions; "version" shifts the
-- amounts, so a version pushed later has other contents. (A set of one row,
-- so that the planner inlines it into the statement that calls it.)
create function bench.session(a int, k bigint, m int, version int, updated_at timestamptz,
                              received_at timestamptz)
returns setof varnio.sessions
language sql stable as $$
    select bench.uuid_of('session', a, k),
           bench.account_id(a),
           updated_at,
           h % 100 = 99,
           case when tournament then 'Tournament' else 'Cash' end,
           buy_in,
           cash_out,
           (array['Bellagio', 'Casino Royale', 'Home game', 'PokerStars', 'GGPoker', 'Aria'])[1 + (h >> 20) % 6],
           to_char(played at time zone 'UTC', 'YYYY-MM-DD'),
           case when tournament then 2 + (h >> 24) % 6 else 1 + (h >> 24) % 8 + 0.5 * ((h >> 27) % 2) end,
           big_blind,
           field_size,
           received_at,
           (array['NLHE', 'PLO', 'NLHE', 'NLHE'])[1 + (h >> 28) % 4],
           lpad(((h >> 30) % 24)::text, 2, '0') || ':' || lpad(((h >> 35) % 60)::text, 2, '0'),
           case when (h >> 41) % 3 = 0 then ((h >> 43) % 30)::float8 end,
           case when (h >> 48) % 20 = 0 then 'Tight table, long session.' end,
           big_blind / 2,
           case when (h >> 53) % 10 = 0 then big_blind * 2 end,
           case when tournament then 1 + (h >> 44) % field_size end,
           case when tournament then 1 + (h >> 55) % 3 end,
           case when tournament then (h >> 57) % 2 end,
           case when tournament and (h >> 58) % 4 = 0 then least(cash_out, 10 * ((h >> 59) % 5)) end,
           case when (h >> 60) % 8 = 0 then 'live, deep stack' end,
           case when h % 5 <> 0 then bench.wallet_uuid(a, ((h >> 61) % bench.wallets_of(a))::int) end
      from (select bench.noise(version, a, k) as h,
                   bench.played_at(a, least(k, bench.sessions_of(a, m) - 1)::int, m) as played) noise
      cross join lateral (select h % 5 = 0 as tournament) kind
      cross join lateral (select
          case when tournament then 20 + (h >> 3) % 10 * 25 else 100 + (h >> 3) % 20 * 50 end::float8 as buy_in,
          case when not tournament then (array[2, 5, 10])[1 + (h >> 8) % 3]::float8 end as big_blind,
          case when tournament then 20 + (h >> 10) % 480 end as field_size) amounts
      cross join lateral (select case
          when tournament then case when (h >> 19) % 6 = 0 then buy_in * (2 + (h >> 13) % 10) else 0 end
          else greatest(0, buy_in + (h >> 13) % 1201 - 600) end::float8 as cash_out) result
$$;

-- The arguments of one pull page of account a, as the program asks for the
-- page after one it applied: the (received_at, uuid) of a stored session at a
-- random place that leaves a full page (and the import batch it may fall in)
-- after it where the log is long enough.
create function bench.pull_start(a int, m int, page int,
                                 out x text, out y text, out claims text)
language sql volatile as $$
    select bench.session_received_at(a, p, m)::text, bench.uuid_of('session', a, p), bench.claims(a)
      from (select (random() * greatest(0, bench.sessions_of(a, m) - page - 200))::int as p) place
$$;

create function bench.ledger_pull_start(a int, l int, page int,
                                        out x text, out y text, out claims text)
language sql volatile as $$
    select (bench.entry_made_at(a, p, l) + interval '1 hour')::text, bench.uuid_of('entry', a, p), bench.claims(a)
      from (select (random() * greatest(0, l - page))::int as p) place
$$;

-- The body of one push of account a, as the program sends a batch: `batch`
-- sessions, of which nine in ten are edits of stored ones (stamped now, so
-- newer than the stored version), one in twenty an edit older than the
-- server's version (the guard keeps the stored row), both from one stretch of
-- the log from a random place, and one in twenty a new session. No uuid
-- comes twice (a log shorter than the stretch gives more new sessions). Its
-- received_at is not read: the data API's body names the columns it writes.
create function bench.push_body(a int, m int, batch int, out body text, out claims text)
language plpgsql volatile as $$
begin
    -- PL/pgSQL keeps the statement's plan for the connection's life; an SQL
    -- function would plan it again on every call.
    select json_agg(s)::text, bench.claims(a) into body, claims
      from (select bench.sessions_of(a, m) as n, (random() * 1000000)::int as p,
                   (random() * 2000000000)::bigint as seq) place
      cross join generate_series(0, batch - 1) as j
      cross join lateral (select j < batch * 19 / 20 and j < n as edit,
                                 j >= batch * 9 / 10 and j < batch * 19 / 20 and j < n as stale) what
      cross join lateral bench.session(a,
          case when edit then (p + j) % n else 1000000 + (seq * batch + j) % 2000000000 end, m,
          case when edit then 1 + seq else 0 end::int,
          case when stale then timestamptz '2018-01-01 00:00:00+00' else now() end,
          now()) s;
end;
$$;

-- The uuids of a read-back after a push: up to 100 of account a's sessions
-- from one stretch of the log, as a text[] literal.
create function bench.read_back_keys(a int, m int, count int, out uuids text, out claims text)
language sql volatile as $$
    select array_agg(bench.uuid_of('session', a, (p + j) % n))::text, bench.claims(a)
      from (select bench.sessions_of(a, m) as n, (random() * 1000000)::int as p) place,
           generate_series(0, count - 1) as j
$$;

-- The indexes of a table, set aside while it is loaded and made again after
-- (as pg_dump restores a table: faster than keeping them up row by row). The
-- statements that make them again are read from the catalog, so they are
-- the migrations' own.
create table bench.index_set_aside (tbl regclass, remake text, ord int);

create function bench.set_aside_indexes(t regclass) returns void
language plpgsql as $$
declare
    item record;
begin
    for item in
        select i.indexrelid::regclass as idx, c.conname, pg_get_indexdef(i.indexrelid) as def,
               pg_get_constraintdef(c.oid) as condef, i.indisprimary
          from pg_index i left join pg_constraint c on c.conindid = i.indexrelid and c.contype in ('p', 'u')
         where i.indrelid = t
    loop
        if item.conname is not null then
            insert into bench.index_set_aside
                values (t, format('alter table %s add constraint %I %s', t, item.conname, item.condef), 0);
            execute format('alter table %s drop constraint %I', t, item.conname);
        else
            insert into bench.index_set_aside values (t, item.def, 1);
            execute format('drop index %s', item.idx);
        end if;
    end loop;
end;
$$;

create function bench.remake_indexes(t regclass) returns void
language plpgsql as $$
declare
    item record;
begin
    for item in select remake from bench.index_set_aside where tbl = t order by ord loop
        execute item.remake;
    end loop;
    delete from bench.index_set_aside where tbl = t;
end;
$$;

-- What the migrations made of the indexes, to check the load left them so.
create function bench.index_definitions() returns setof text
language sql stable as $$
    select pg_get_indexdef(indexrelid) from pg_index
     where indrelid in ('varnio.sessions'::regclass, 'varnio.wallets'::regclass, 'varnio.ledger_entries'::regclass)
     order by 1
$$;

-- Sessions of accounts [a0, a1), k-major: the rows of one account lie far
-- apart in the table, as after years of players adding sessions a few at a
-- time (a pull page visits one table page per row).
create function bench.load_sessions(a0 int, a1 int, m int) returns void
language sql as $$
    insert into varnio.sessions
    select s.*
      from generate_series(0, m * 3 / 2) as k
      cross join lateral generate_series(a0, a1 - 1) as a
      cross join lateral bench.session(a, k, m, 0, bench.session_received_at(a, k, m) - interval '1 minute',
                                       bench.session_received_at(a, k, m)) s
     where k < bench.sessions_of(a, m);
$$;

create function bench.load_wallets(a0 int, a1 int) returns void
language sql as $$
    insert into varnio.wallets (uuid, user_id, updated_at, deleted, received_at, name, kind, currency, archived)
    select bench.wallet_uuid(a, w), bench.account_id(a), bench.joined(a), false, bench.joined(a) + interval '1 minute',
           (array['Cash box', 'PokerStars', 'GGPoker', 'Bank'])[1 + w],
           (array['cash', 'online', 'online', 'other'])[1 + w],
           case when a % 7 = 0 then 'EUR' end, 0
      from generate_series(a0, a1 - 1) as a
      cross join lateral generate_series(0, bench.wallets_of(a) - 1) as w;
$$;

-- l entries per account: deposits, withdrawals, transfers between two of
-- its wallets, bonuses and adjustments (with a note, either sign).
create function bench.load_ledger(a0 int, a1 int, l int) returns void
language sql as $$
    insert into varnio.ledger_entries (uuid, user_id, updated_at, deleted, received_at, kind, amount, date,
                                       wallet, to_wallet, note)
    select bench.uuid_of('entry', a, k), bench.account_id(a), made, h % 100 = 99, made + interval '1 hour',
           kind,
           case when kind = 'adjustment' then (array[-40, -15, -5, 5, 20])[1 + (h >> 8) % 5]
                else 10 + (h >> 8) % 990 end,
           to_char(made at time zone 'UTC', 'YYYY-MM-DD'),
           bench.wallet_uuid(a, ((h >> 20) % bench.wallets_of(a))::int),
           case when kind = 'transfer' then bench.wallet_uuid(a, (((h >> 20) + 1) % bench.wallets_of(a))::int) end,
           case when kind = 'adjustment' then 'Recount after the session' end
      from generate_series(0, l - 1) as k
      cross join lateral generate_series(a0, a1 - 1) as a
      cross join lateral (select bench.noise(7, a, k) as h, bench.entry_made_at(a, k, l) as made) noise
      cross join lateral (select case
          when h % 20 < 8 then 'deposit' when h % 20 < 14 then 'withdrawal' when h % 20 < 17 then 'transfer'
          when h % 20 < 19 then 'bonus' else 'adjustment' end as kind) kind;
$$;
