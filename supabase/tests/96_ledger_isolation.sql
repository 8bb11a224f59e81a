-- Row security of the ledger's tables, as the sessions have it: each account
-- reads, inserts and updates only its own wallets and entries (the select,
-- insert and update policies), nobody deletes (no DELETE privilege, no
-- delete policy), and a caller without an account reaches nothing. Every
-- case runs for both tables.
\set alice '11111111-1111-4111-8111-111111111111'
\set bob   '22222222-2222-4222-8222-222222222222'
begin;
select plan(2 * 15 + 2);
select tests.seed();
set local timezone to 'UTC';

-- The two tables with the columns of one valid row (besides the bookkeeping).
create temp table ledger_tables (t text, columns text, row_values text) on commit drop;
insert into ledger_tables values
    ('wallets', 'name, kind, archived', $$'Stars', 'online', 0$$),
    ('ledger_entries', 'kind, amount, date, wallet', $$'deposit', 100, '2025-03-01', 'w1'$$);
grant select on ledger_tables to public;

-- alice's row x-a and bob's row x-b in each, written past row security.
select tests.act_as_role('service_role');
reset role;
do $$
declare
    l record;
begin
    for l in select * from ledger_tables loop
        execute format($f$insert into varnio.%I (uuid, user_id, updated_at, %s) values
                            ('x-a', '11111111-1111-4111-8111-111111111111', '2025-03-01T10:00:00Z', %s),
                            ('x-b', '22222222-2222-4222-8222-222222222222', '2025-03-01T10:00:00Z', %s)$f$,
                       l.t, l.columns, l.row_values, l.row_values);
    end loop;
end;
$$;

-- Reading, updating, inserting and deleting as alice. Each update moves
-- updated_at forward: the guard keeps a row whose stamp would not be newer,
-- and then no policy would be asked at all.
select tests.authenticate_as(:'alice');
select results_eq(format('select uuid from varnio.%I order by uuid', t), array['x-a'],
                  format('%s: alice sees exactly her rows', t)) from ledger_tables;
select is_empty(format($$select uuid from varnio.%I where uuid = 'x-b'$$, t),
                format('%s: alice finds no row of bob''s, even by uuid', t)) from ledger_tables;
select is_empty(format($$update varnio.%I set updated_at = now() where uuid = 'x-b' returning uuid$$, t),
                format('%s: alice''s update of bob''s row matches nothing', t)) from ledger_tables;
select lives_ok(format($$update varnio.%I set updated_at = now()$$, t),
                format('%s: alice updates without a filter (checked below: only her row changed)', t)) from ledger_tables;
select throws_ok(format($$update varnio.%I set user_id = %L, updated_at = now() + interval '1 second' where uuid = 'x-a'$$, t, :'bob'),
                 '42501', format('new row violates row-level security policy for table "%s"', t),
                 format('%s: alice cannot hand her row to bob', t)) from ledger_tables;
-- A statement that reads no column (no WHERE, no RETURNING) is held back by
-- the update policy alone.
select throws_ok(format($$update varnio.%I set user_id = %L, updated_at = now() + interval '1 second'$$, t, :'bob'),
                 '42501', format('new row violates row-level security policy for table "%s"', t),
                 format('%s: alice cannot hand her rows to bob with an unfiltered update', t)) from ledger_tables;
select throws_ok(format($$insert into varnio.%I (uuid, user_id, %s) values ('x-new', %L, %s)$$, t, columns, :'bob', row_values),
                 '42501', format('new row violates row-level security policy for table "%s"', t),
                 format('%s: alice cannot insert a row owned by bob', t)) from ledger_tables;
select lives_ok(format($$insert into varnio.%I (uuid, %s) values ('x-a2', %s)$$, t, columns, row_values),
                format('%s: alice inserts a row without naming the owner', t)) from ledger_tables;
-- The push of a row whose uuid is bob's: the conflict's update is held to
-- the update policy, so nothing of bob's is taken over.
select throws_ok(format($$insert into varnio.%I (uuid, user_id, updated_at, %s) values ('x-b', %L, now(), %s)
                          on conflict (uuid) do update set user_id = excluded.user_id, updated_at = excluded.updated_at$$,
                        t, columns, :'alice', row_values),
                 '42501', null, format('%s: alice''s upsert cannot take over bob''s row', t)) from ledger_tables;
select throws_ok(format($$delete from varnio.%I where uuid = 'x-a'$$, t),
                 '42501', format('permission denied for table %s', t),
                 format('%s: alice cannot delete even her own row', t)) from ledger_tables;

-- Without an account: a token without "sub", then the anon key.
select tests.act_as_role('authenticated');
select is_empty(format('select uuid from varnio.%I', t), format('%s: a token without an account sees nothing', t))
  from ledger_tables;
select throws_ok(format($$insert into varnio.%I (uuid, %s) values ('x-none', %s)$$, t, columns, row_values),
                 '42501', format('new row violates row-level security policy for table "%s"', t),
                 format('%s: a token without an account inserts nothing', t)) from ledger_tables;
select tests.act_as_role('anon');
select throws_ok(format('select uuid from varnio.%I', t), '42501', 'permission denied for schema varnio',
                 format('%s: anon cannot read', t)) from ledger_tables;
select throws_ok(format($$update varnio.%I set updated_at = now()$$, t), '42501', 'permission denied for schema varnio',
                 format('%s: anon cannot update', t)) from ledger_tables;

-- What is really stored, seen past row level security.
reset role;
select results_eq(format($$select uuid, user_id::text, updated_at > '2025-03-02' from varnio.%I order by uuid$$, t),
                  format($$values ('x-a', %1$L, true), ('x-a2', %1$L, true), ('x-b', %2$L, false)$$, :'alice', :'bob'),
                  format('%s: only alice''s rows changed; her new row is hers; bob''s is untouched', t))
  from ledger_tables;

-- No policy lets anyone delete, whatever the privileges say.
select is_empty($$select polname from pg_policy
                   where polrelid in ('varnio.wallets'::regclass, 'varnio.ledger_entries'::regclass) and polcmd in ('d', '*')$$,
                'no delete policy (and no policy for every command) on the ledger''s tables');
select results_eq($$select polrelid::regclass::text, polname::text collate "default", polcmd::text from pg_policy
                     where polrelid in ('varnio.wallets'::regclass, 'varnio.ledger_entries'::regclass)
                     order by 1, 2$$,
                  $$values ('varnio.ledger_entries', 'ledger_entries_insert_own', 'a'),
                           ('varnio.ledger_entries', 'ledger_entries_select_own', 'r'),
                           ('varnio.ledger_entries', 'ledger_entries_update_own', 'w'),
                           ('varnio.wallets', 'wallets_insert_own', 'a'),
                           ('varnio.wallets', 'wallets_select_own', 'r'),
                           ('varnio.wallets', 'wallets_update_own', 'w')$$,
                  'each table has exactly its select, insert and update policies');

select * from finish();
rollback;
