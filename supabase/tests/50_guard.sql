-- The guard of the second migration: the newer updated_at wins on the server,
-- time stamps far in the future are refused, and received_at is the server's
-- own, through the push's INSERT ... ON CONFLICT (uuid) DO UPDATE as
-- "authenticated" (tests.push) and directly.
\set alice '11111111-1111-4111-8111-111111111111'
\set bob   '22222222-2222-4222-8222-222222222222'
begin;
select plan(17);
select tests.seed();
set local timezone to 'UTC';

select col_type_is('varnio', 'sessions', 'received_at', 'timestamp with time zone', 'received_at is a timestamptz');
select col_not_null('varnio', 'sessions', 'received_at', 'received_at is never null');
select has_index('varnio', 'sessions', 'sessions_received_idx', array['user_id', 'received_at', 'uuid'],
                 'an index serves the pull by account, received_at and uuid');
select has_trigger('varnio', 'sessions', 'sessions_guard', 'the guard runs on varnio.sessions');

-- Every stored row as received long ago, past the guard, to tell a kept row
-- from a rewritten one.
alter table varnio.sessions disable trigger sessions_guard;
update varnio.sessions set received_at = '2000-01-01T00:00:00Z';
alter table varnio.sessions enable trigger sessions_guard;

select tests.authenticate_as(:'alice');
-- a1 is stored at 2025-03-01T10:00Z with cash_out 150; a2 at 2025-03-02T10:00Z.
select lives_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'buy_in', 1, 'cash_out', 999, 'date', '2025-01-01', 'uuid', 'a1',
                      'user_id', :'alice', 'updated_at', '2025-02-01T00:00:00Z', 'deleted', true),
    json_build_object('type', 'Cash', 'buy_in', 1, 'cash_out', 888, 'date', '2025-01-01', 'uuid', 'a2',
                      'user_id', :'alice', 'updated_at', '2025-03-05T00:00:00Z', 'deleted', false),
    json_build_object('type', 'Cash', 'buy_in', 1, 'cash_out', 1, 'date', '2001-01-01', 'uuid', 'a-old',
                      'user_id', :'alice', 'updated_at', '2001-01-01T00:00:00Z', 'deleted', false))),
    'a batch with an older, a newer and a new record goes through as a whole');
select results_eq(
    $$select uuid, cash_out, deleted, to_char(updated_at, 'YYYY-MM-DD"T"HH24:MI'), received_at = now()
        from varnio.sessions where uuid in ('a1', 'a2', 'a-old') order by uuid$$,
    $$values ('a-old', 1::float8, false, '2001-01-01T00:00', true),
             ('a1', 150::float8, false, '2025-03-01T10:00', false),
             ('a2', 888::float8, false, '2025-03-05T00:00', true)$$,
    'the older edit leaves the stored row as it was; the newer one and the insert are taken and received now');

select lives_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'buy_in', 1, 'cash_out', 777, 'date', '2025-01-01', 'uuid', 'a1',
                      'user_id', :'alice', 'updated_at', '2025-03-01T10:00:00Z', 'deleted', false))),
    'a push with the stored stamp is no error');
select is((select cash_out from varnio.sessions where uuid = 'a1'), 150::float8,
          'equal stamps keep the stored row when its contents order higher (buy_in 100 over 1)');
select is((select received_at from varnio.sessions where uuid = 'a1'), '2000-01-01T00:00:00Z'::timestamptz,
          'a kept row keeps its received_at');

-- received_at is the server's, whatever the client sends.
insert into varnio.sessions (uuid, user_id, updated_at, type, buy_in, cash_out, date, received_at)
values ('a-forged', :'alice', '2025-04-01T00:00:00Z', 'Cash', 0, 0, '2025-04-01', '1999-01-01T00:00:00Z')
on conflict (uuid) do update set received_at = excluded.received_at, updated_at = excluded.updated_at;
insert into varnio.sessions (uuid, user_id, updated_at, type, buy_in, cash_out, date, received_at)
values ('a2', :'alice', '2025-04-01T00:00:00Z', 'Cash', 0, 0, '2025-04-01', '1999-01-01T00:00:00Z')
on conflict (uuid) do update set received_at = excluded.received_at, updated_at = excluded.updated_at;
select results_eq(
    $$select uuid, received_at = now() from varnio.sessions where uuid in ('a-forged', 'a2') order by uuid$$,
    $$values ('a-forged', true), ('a2', true)$$,
    'a received_at sent by a client is replaced by the server''s clock on insert and update');

-- Stamps from the future: a day ahead at most.
select throws_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'buy_in', 1, 'cash_out', 1, 'date', '2025-01-01', 'uuid', 'a-future', 'user_id', :'alice',
                      'updated_at', '9999-12-31T00:00:00Z', 'deleted', false))),
    '23514', null, 'a new record stamped 9999-12-31 is refused');
select throws_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'buy_in', 1, 'cash_out', 1, 'date', '2025-01-01', 'uuid', 'a1', 'user_id', :'alice',
                      'updated_at', (now() + interval '25 hours')::text, 'deleted', true))),
    '23514', null, 'an update stamped 25 hours ahead is refused');
select lives_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'buy_in', 1, 'cash_out', 23, 'date', '2025-01-01', 'uuid', 'a1', 'user_id', :'alice',
                      'updated_at', (now() + interval '23 hours')::text, 'deleted', false))),
    'an update stamped 23 hours ahead is taken');
select is((select cash_out from varnio.sessions where uuid = 'a1'), 23::float8, 'and stored');

-- Another account's row is still refused, whatever its stamp.
select throws_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Stolen', 'buy_in', 1, 'cash_out', 1, 'date', '2025-01-01', 'uuid', 'b1', 'user_id', :'alice',
                      'updated_at', '2025-01-01T00:00:00Z', 'deleted', true))),
    '42501', null, 'an older push over bob''s uuid is refused as before');

-- The pull by received_at is served by its index.
set local enable_seqscan to off;
select matches(
    (select string_agg(line, E'\n') from tests.plan_of(
        $$select uuid from varnio.sessions where received_at > '2025-03-14T09:25:00.250Z'
          order by received_at, uuid limit 500 offset 0$$) as line),
    'Index (Only )?Scan using sessions_received_idx',
    'the pull by received_at is an index scan on sessions_received_idx');
-- The pull of older program versions still works as it did.
select results_eq(
    $$select uuid from varnio.sessions where updated_at > '2025-03-04T00:00:00Z' order by updated_at, uuid$$,
    array['a-forged', 'a2', 'a1'],
    'the pull by updated_at of older program versions sees the accepted rows');

select * from finish();
rollback;
