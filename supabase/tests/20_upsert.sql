-- The push: POST /sessions?on_conflict=uuid with merge-duplicates, i.e. an
-- INSERT ... ON CONFLICT (uuid) DO UPDATE of a JSON batch (tests.push).
\set alice '11111111-1111-4111-8111-111111111111'
\set bob   '22222222-2222-4222-8222-222222222222'
begin;
select plan(7);
select tests.seed();
set local timezone to 'UTC';

select tests.authenticate_as(:'alice');

-- A batch as a device sends it: stored types, nulls, a short date, a tombstone.
select lives_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Tournament', 'buy_in', 55.5, 'cash_out', 0, 'location', null,
                      'date', '2024-3-7', 'hours', null, 'big_blind', null, 'field_size', 120,
                      'uuid', 'a9', 'user_id', :'alice',
                      'updated_at', '2025-03-14T09:30:00.250Z', 'deleted', false),
    json_build_object('type', 'Cash', 'buy_in', 100, 'cash_out', 250.25, 'location', 'Home',
                      'date', '2025-03-02', 'hours', 2.5, 'big_blind', 0.5, 'field_size', null,
                      'uuid', 'a2', 'user_id', :'alice',
                      'updated_at', '2025-03-15T08:00:00.000Z', 'deleted', true))),
    'alice pushes a new record and a change of an existing one');

select results_eq(
    $$select uuid, type, buy_in, cash_out, location, date, hours, big_blind, field_size,
             to_char(updated_at, 'YYYY-MM-DD"T"HH24:MI:SS.MS'), deleted
        from varnio.sessions order by uuid$$,
    $$values ('a1', 'Cash', 100::float8, 150::float8, 'Home', '2025-03-01', null::float8, null::float8, null::bigint,
              '2025-03-01T10:00:00.000', false),
             ('a2', 'Cash', 100, 250.25, 'Home', '2025-03-02', 2.5, 0.5, null, '2025-03-15T08:00:00.000', true),
             ('a9', 'Tournament', 55.5, 0, null, '2024-3-7', null, null, 120, '2025-03-14T09:30:00.250', false)$$,
    'the new record is inserted as sent and the existing one merged, still one row per uuid');

-- A batch meeting bob's uuid fails whole: bob's row stays, and so does the rest.
select throws_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'buy_in', 1, 'cash_out', 1, 'date', '2025-01-01',
                      'uuid', 'a7', 'user_id', :'alice', 'updated_at', '2025-04-01T00:00:00Z', 'deleted', false),
    json_build_object('type', 'Stolen', 'buy_in', 1, 'cash_out', 1, 'date', '2025-01-01',
                      'uuid', 'b1', 'user_id', :'alice', 'updated_at', '2025-04-01T00:00:00Z', 'deleted', true))),
    '42501', 'new row violates row-level security policy (USING expression) for table "sessions"',
    'alice''s upsert over bob''s uuid is refused');
select throws_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Stolen', 'uuid', 'b2', 'user_id', :'bob',
                      'updated_at', '2025-04-01T00:00:00Z', 'deleted', true))),
    '42501', 'new row violates row-level security policy for table "sessions"',
    'alice''s upsert over bob''s uuid naming bob as owner is refused');
select throws_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'uuid', 'x1', 'user_id', :'bob',
                      'updated_at', '2025-04-01T00:00:00Z', 'deleted', false))),
    '42501', 'new row violates row-level security policy for table "sessions"', 'alice cannot push a new record for bob');

select tests.act_as_role('anon');
select throws_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'uuid', 'x2', 'user_id', :'alice',
                      'updated_at', '2025-04-01T00:00:00Z', 'deleted', false))),
    '42501', 'permission denied for schema varnio', 'anon cannot push');

reset role;
select results_eq(
    $$select uuid, user_id::text, type, deleted from varnio.sessions
       where uuid in ('a7', 'b1', 'b2', 'x1', 'x2') order by uuid$$,
    format($$values ('b1', %1$L, 'Cash', false), ('b2', %1$L, 'Cash', false)$$, :'bob'),
    'bob''s rows are untouched and nothing of the refused batches was stored');

select * from finish();
rollback;
