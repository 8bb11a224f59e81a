-- The record details (game, start time, expenses, notes): four nullable
-- columns that the current program pushes and pulls, and that a push of an
-- earlier version, which does not send them, leaves as they are.
\set alice '11111111-1111-4111-8111-111111111111'
begin;
select plan(21);
select tests.seed();
set local timezone to 'UTC';

-- (column, type): nullable, no default, so rows and pushes without them stay valid.
select col_type_is('varnio', 'sessions', c, t, format('%s is %s', c, t))
from (values ('game', 'text'), ('start_time', 'text'), ('expenses', 'double precision'), ('notes', 'text')) as v(c, t);
select col_is_null('varnio', 'sessions', c, format('%s may be null', c))
from (values ('game'), ('start_time'), ('expenses'), ('notes')) as v(c);
select col_hasnt_default('varnio', 'sessions', c, format('%s has no default', c))
from (values ('game'), ('start_time'), ('expenses'), ('notes')) as v(c);

select tests.authenticate_as(:'alice');

-- The current program pushes the twelve fields; notes keep commas, quotes and line breaks.
select lives_ok(format($$select tests.push_as_sent(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'buy_in', 100, 'cash_out', 250, 'location', 'Club',
                      'date', '2025-03-05', 'hours', 3, 'big_blind', 2, 'field_size', null,
                      'game', 'PLO5', 'start_time', '19:30', 'expenses', 12.5,
                      'notes', E'Tilted, then "recovered"\nGood table',
                      'uuid', 'd1', 'user_id', :'alice',
                      'updated_at', '2025-03-05T23:00:00Z', 'deleted', false))),
    'a push with the details is taken');

-- Another device of an earlier version edits the record: its push names only the eight.
select lives_ok(format($$select tests.push_as_sent(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'buy_in', 100, 'cash_out', 300, 'location', 'Club',
                      'date', '2025-03-05', 'hours', 3.5, 'big_blind', 2, 'field_size', null,
                      'uuid', 'd1', 'user_id', :'alice',
                      'updated_at', '2025-03-06T08:00:00Z', 'deleted', false))),
    'an earlier version''s push without the details is taken');

select results_eq(
    $$select cash_out, hours, game, start_time, expenses, notes from varnio.sessions where uuid = 'd1'$$,
    $$values (300::float8, 3.5::float8, 'PLO5', '19:30', 12.5::float8, E'Tilted, then "recovered"\nGood table')$$,
    'the earlier version''s edit changes its fields and leaves the details intact');

-- The same through the helper of the earlier tests, the statement of an
-- earlier version's push spelled out.
select lives_ok(format($$select tests.push(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'buy_in', 100, 'cash_out', 310, 'location', 'Club',
                      'date', '2025-03-05', 'hours', 3.5, 'big_blind', 2, 'field_size', null,
                      'uuid', 'd1', 'user_id', :'alice',
                      'updated_at', '2025-03-06T09:00:00Z', 'deleted', false))),
    'an upsert that names only the eight columns is taken');
select results_eq(
    $$select cash_out, game, expenses from varnio.sessions where uuid = 'd1'$$,
    $$values (310::float8, 'PLO5', 12.5::float8)$$,
    'the details survive it');

-- A current program that clears a detail sends null, which is stored.
select lives_ok(format($$select tests.push_as_sent(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'buy_in', 100, 'cash_out', 310, 'location', 'Club',
                      'date', '2025-03-05', 'hours', 3.5, 'big_blind', 2, 'field_size', null,
                      'game', 'PLO5', 'start_time', null, 'expenses', null, 'notes', null,
                      'uuid', 'd1', 'user_id', :'alice',
                      'updated_at', '2025-03-06T10:00:00Z', 'deleted', false))),
    'a push that clears the details is taken');
select results_eq(
    $$select game, start_time, expenses, notes from varnio.sessions where uuid = 'd1'$$,
    $$values ('PLO5', null::text, null::float8, null::text)$$,
    'cleared details are null');

-- The guard still keeps the newer version: an older push with other details is skipped.
select lives_ok(format($$select tests.push_as_sent(%L)$$, json_build_array(
    json_build_object('type', 'Cash', 'buy_in', 1, 'cash_out', 1, 'date', '2025-03-05',
                      'game', 'Razz', 'notes', 'stale',
                      'uuid', 'd1', 'user_id', :'alice',
                      'updated_at', '2025-03-06T07:00:00Z', 'deleted', false))),
    'an older push is taken without error');
select results_eq(
    $$select cash_out, game, notes from varnio.sessions where uuid = 'd1'$$,
    $$values (310::float8, 'PLO5', null::text)$$,
    'and changes nothing');

select * from finish();
rollback;
